// Stage configuration, configuration data, scaling and workload identity records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_configuration_data.hpp"
#include "vandrel/model_scaling_configuration.hpp"
#include "vandrel/model_stage_configuration.hpp"
#include "vandrel/model_workload_identity_configuration.hpp"

namespace vandrel {
namespace {

using namespace record_test;

// CollectGaps descends into optional objects and list entries as well, so nested parts such as
// resources, storage and the three cloud identities must also be filled in completely.
TEST(ConfigurationRecords, FullFixtures) {
  ExpectFullRoundTrip<StageConfiguration>(R"({"name":"default","status":"ready"})");
  ExpectFullRoundTrip<ConfigurationData>(R"({"key":"DB_PASSWORD","value":"c2VjcmV0"})");
  ExpectFullRoundTrip<ScalingConfiguration>(
      R"({"component":"web","scaling":{"min":1,"max":3},"resources":{"cpu":"200m","memory":"512Mi"},)"
      R"("storage":[{"name":"data","path":"/data","size":"8Gi","type":"standard"}]})");
  ExpectFullRoundTrip<WorkloadIdentityConfiguration>(
      R"({"identity":"app","aws":{"role-arn":"arn:aws:iam::123456789012:role/app","sts-regional-endpoints":true},)"
      R"("azure":{"client-id":"c1","tenant-id":"t1","service-account-token-expiration":3600},)"
      R"("gcp":{"service-account":"app@project.iam.example.com"}})");
}

TEST(ConfigurationRecords, DecodingTable) {
  // An empty object for an optional part is decoded and fails on that part's own required key,
  // while null leaves the part absent. The missing-key error names only the key, without the part
  // that lacks it. The int32 limit is 2147483647, so 2147483648 is one too many, and 1.5 is
  // refused rather than rounded.
  RunTable(Reencode<WorkloadIdentityConfiguration>,
           {
               {R"({"identity":"app","aws":{}})", "error: no value given for required property role-arn"},
               {R"({"aws":{"role-arn":"x"}})", "error: no value given for required property identity"},
               {R"({"identity":"app","azure":{"tenant-id":"t"}})", "error: no value given for required property client-id"},
               {R"({"identity":"app","gcp":{}})", "error: no value given for required property service-account"},
               {R"({"identity":"app","aws":null,"azure":null,"gcp":null})", R"({"identity":"app"})"},
               {R"({"identity":"app","azure":{"client-id":"c","service-account-token-expiration":2147483648}})",
                "error: json: cannot unmarshal number 2147483648 into field AzureIdentityConfiguration.service-account-token-expiration of type int32"},
               {R"({"identity":"app","azure":{"client-id":"c","service-account-token-expiration":1.5}})",
                "error: json: cannot unmarshal number 1.5 into field AzureIdentityConfiguration.service-account-token-expiration of type int32"},
           });
  // Reencode also takes a plain list of records. One bad element fails the whole list, even after
  // a good one, and the error doesn't say which element it was.
  RunTable(Reencode<std::vector<WorkloadIdentityConfiguration>>,
           {{R"([{"identity":"a"},{"identity":"b","aws":{}}])", "error: no value given for required property role-arn"}});
  // With both required keys missing, the error names just one of them, name. A null status counts
  // as given and comes back as an empty string.
  RunTable(Reencode<StageConfiguration>, {
                                             {R"({"name":"n"})", "error: no value given for required property status"},
                                             {"{}", "error: no value given for required property name"},
                                             {R"({"name":"n","status":null})", R"({"name":"n","status":""})"},
                                         });
  // The unknown key note is no error: it is kept among the additional properties and written back
  // with its value.
  RunTable(Reencode<ConfigurationData>, {
                                            {R"({"key":"A"})", R"({"key":"A"})"},
                                            {R"({"key":"A","note":1})", R"({"key":"A","note":1})"},
                                            // The record carries the text; Base64 is its users' concern.
                                            {R"({"key":"A","value":"not base64!"})", R"({"key":"A","value":"not base64!"})"},
                                            {R"({"value":"eA=="})", "error: no value given for required property key"},
                                        });
  // The last case fails inside the storage entry: name and path are given, so size is the key
  // reported.
  RunTable(Reencode<ScalingConfiguration>,
           {
               {R"({"component":"web"})", R"({"component":"web"})"},
               {R"({"scaling":{}})", "error: no value given for required property component"},
               {R"({"component":"web","storage":[{"name":"d","path":"/d"}]})", "error: no value given for required property size"},
           });

  // Checks the members directly: a single optional part reported as set would make the whole
  // condition true and fail the test.
  ScalingConfiguration scaling;
  ASSERT_FALSE(scaling.UnmarshalJSON(R"({"component":"web"})"));
  EXPECT_FALSE(scaling.HasScaling() || scaling.HasResources() || scaling.HasStorage());
}

TEST(ConfigurationRecords, WorkloadIdentityBuiltPartByPart) {
  // The constructor takes the one required value, and the optional parts stay absent until their
  // setters run.
  WorkloadIdentityConfiguration identity = NewWorkloadIdentityConfiguration("app");
  EXPECT_EQ(identity.MarshalJSON().value, R"({"identity":"app"})");
  GcpIdentityConfiguration gcp;
  gcp.SetServiceAccount("x");
  identity.SetGcp(gcp);
  EXPECT_EQ(identity.MarshalJSON().value, R"({"gcp":{"service-account":"x"},"identity":"app"})");
  AwsIdentityConfiguration aws;
  aws.SetRoleArn("r");
  AzureIdentityConfiguration azure;
  azure.SetClientId("c");
  // The parts are set in the order gcp, aws, azure, yet the text lists aws first, because keys are
  // written sorted. Fields never set on a part, such as tenant-id, are left out of its object.
  identity.SetAws(aws);
  identity.SetAzure(azure);
  EXPECT_EQ(identity.MarshalJSON().value,
            R"({"aws":{"role-arn":"r"},"azure":{"client-id":"c"},"gcp":{"service-account":"x"},"identity":"app"})");
  // Adding the parts must leave the identity given to the constructor unchanged, and a nested
  // getter must return what was set before the part was handed over.
  EXPECT_EQ(identity.GetIdentity(), "app");
  EXPECT_EQ(identity.GetAws().GetRoleArn(), "r");
}

}  // namespace
}  // namespace vandrel
