// Project, member and repository access records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_build_web_hook_response.hpp"
#include "vandrel/model_project.hpp"
#include "vandrel/model_project_member.hpp"
#include "vandrel/model_project_new.hpp"
#include "vandrel/model_project_pat_request.hpp"
#include "vandrel/model_project_pat_response.hpp"
#include "vandrel/model_project_ssh_key_response.hpp"
#include "vandrel/model_roles_request.hpp"

namespace vandrel {
namespace {

using namespace record_test;

TEST(ProjectRecords, FullFixtures) {
  // `deletion_due` has half a second and an offset of two hours, so the fixture covers a fraction
  // and a zone other than UTC.
  ExpectFullRoundTrip<Project>(
      R"({"name":"shop","repo_url":"git@git.example.com:team/shop.git","status":"archived",)"
      R"("display_name":"Shop","deletion_due":"2026-03-01T00:00:00.5+02:00"})");
  ExpectFullRoundTrip<ProjectNew>(R"({"repo_url":"https://git.example.com/team/shop.git","status":"active","display_name":"Shop"})");
  ExpectFullRoundTrip<ProjectMember>(R"({"user":"5d0e6c8a-1b2c-4d3e-8f90-123456789abc","roles":["admin","owner"]})");
  ExpectFullRoundTrip<RolesRequest>(R"({"roles":["admin"]})");
  ExpectFullRoundTrip<ProjectPatRequest>(R"({"name":"ci-bot","token":"pat-value"})");
  ExpectFullRoundTrip<ProjectPatResponse>(R"({"name":"ci-bot"})");
  ExpectFullRoundTrip<ProjectSshKeyResponse>(R"({"public-key":"ssh-ed25519 AAAAC3Nza shop","fingerprint":"SHA256:q1w2e3"})");
  ExpectFullRoundTrip<BuildWebHookResponse>(R"({"endpoint":"/v1/hooks/shop/abc","secret":"hook-secret"})");
}

TEST(ProjectRecords, RequiredKeysAndNulls) {
  // A null `status` satisfies the required check and becomes an empty string, which is then
  // written back. Null in the optional `deletion_due` and `display_name` means unset, so both
  // vanish from the output. When several required keys are absent the error names one:
  // `{"status":"s"}` lacks `name` and `repo_url`, and `name` is reported.
  RunTable(Reencode<Project>,
           {
               {R"({"name":"p","repo_url":"r"})", "error: no value given for required property status"},
               {R"({"name":"p","repo_url":"r","status":null})", R"({"name":"p","repo_url":"r","status":""})"},
               {R"({"status":"s"})", "error: no value given for required property name"},
               {R"({"name":"p","repo_url":"r","status":"s","deletion_due":null,"display_name":null})",
                R"({"name":"p","repo_url":"r","status":"s"})"},
           });
  // `name` is no known key of this record, so the second row shows it being kept and written back,
  // ahead of `repo_url` in sorted order.
  RunTable(Reencode<ProjectNew>, {
                                     {"{}", "error: no value given for required property repo_url"},
                                     {R"({"repo_url":"r","name":"p"})", R"({"name":"p","repo_url":"r"})"},
                                 });
  // With both keys absent `user` is reported before `roles`. A null list and an empty list stay
  // distinct through decoding and encoding.
  RunTable(Reencode<ProjectMember>, {
                                        {R"({"user":"u"})", "error: no value given for required property roles"},
                                        {"{}", "error: no value given for required property user"},
                                        {R"({"user":"u","roles":null})", R"({"roles":null,"user":"u"})"},
                                        {R"({"user":"u","roles":[]})", R"({"roles":[],"user":"u"})"},
                                    });
  RunTable(Reencode<RolesRequest>, {
                                       {"{}", "error: no value given for required property roles"},
                                       {R"({"roles":null})", R"({"roles":null})"},
                                   });
  RunTable(Reencode<ProjectPatRequest>, {{R"({"name":"n"})", "error: no value given for required property token"}});
  // A list fails as a whole when one element lacks a required key.
  RunTable(Reencode<std::vector<Project>>,
           {
               {R"([{"name":"a","repo_url":"r","status":"s"},{"name":"b","repo_url":"r"}])",
                "error: no value given for required property status"},
               {R"([{"deletion_due":"2026-03-01T00:00:00Z","name":"p","repo_url":"git@h:r.git","status":"archived"}])",
                R"([{"deletion_due":"2026-03-01T00:00:00Z","name":"p","repo_url":"git@h:r.git","status":"archived"}])"},
           });
}

TEST(ProjectRecords, RecordsWithoutRequiredKeysTakeAnyObject) {
  // The braced list needs one common type, so this loop compiles only while `Reencode` has the
  // same signature for all three records.
  for (auto reencode : {Reencode<ProjectPatResponse>, Reencode<ProjectSshKeyResponse>, Reencode<BuildWebHookResponse>}) {
    // A top-level null is taken as an empty object here. Unknown keys survive with their nested
    // values, including the null inside `a`, and are written in sorted order.
    RunTable(reencode, {
                           {"{}", "{}"},
                           {"null", "{}"},
                           {R"({"z":[1],"a":{"b":null}})", R"({"a":{"b":null},"z":[1]})"},
                       });
  }
  // Decoding an empty object succeeds and leaves both fields unset. The getters then return empty
  // strings, which the `Has` methods tell apart from values that were given.
  ProjectSshKeyResponse key;
  ASSERT_FALSE(key.UnmarshalJSON("{}"));
  EXPECT_FALSE(key.HasPublicKey());
  EXPECT_FALSE(key.HasFingerprint());
  EXPECT_EQ(key.GetPublicKey(), "");
  EXPECT_EQ(key.GetFingerprint(), "");
  key.SetPublicKey("k");
  key.SetFingerprint("f");
  EXPECT_EQ(key.MarshalJSON().value, R"({"fingerprint":"f","public-key":"k"})");
}

TEST(ProjectRecords, Encoding) {
  ProjectNew restore;
  restore.SetRepoUrl("git@h:r.git");
  // Only the required `repo_url` is written until the optional fields are set. Keys come out
  // sorted, so `display_name` precedes `repo_url` although it was set last.
  EXPECT_EQ(restore.MarshalJSON().value, R"({"repo_url":"git@h:r.git"})");
  restore.SetStatus("active");
  restore.SetDisplayName("Shop");
  EXPECT_EQ(restore.MarshalJSON().value, R"({"display_name":"Shop","repo_url":"git@h:r.git","status":"active"})");

  RolesRequest roles;
  // An unset required list is null, and an explicitly empty one is `[]`. Filled lists keep the
  // order in which the roles were given.
  EXPECT_EQ(roles.MarshalJSON().value, R"({"roles":null})");
  roles.SetRoles({});
  EXPECT_EQ(roles.MarshalJSON().value, R"({"roles":[]})");
  roles.SetRoles({"admin", "owner"});
  EXPECT_EQ(roles.MarshalJSON().value, R"({"roles":["admin","owner"]})");
  // The default for a required field follows its type: null for the list, an empty string for the
  // text.
  EXPECT_EQ(ProjectMember().MarshalJSON().value, R"({"roles":null,"user":""})");

  Project project;
  ASSERT_FALSE(project.UnmarshalJSON(R"({"name":"p","repo_url":"r","status":"archived"})"));
  // The getter of an absent timestamp returns the zero time and not an error, so `HasDeletionDue`
  // is the direct check for presence.
  EXPECT_FALSE(project.HasDeletionDue());
  EXPECT_TRUE(project.GetDeletionDue().IsZero());
}

}  // namespace
}  // namespace vandrel
