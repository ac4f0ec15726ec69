// Project manifest records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_manifest_validation_request.hpp"
#include "vandrel/model_project_manifest.hpp"

namespace vandrel {
namespace {

using namespace record_test;

// The pieces are adjacent raw literals that join into one JSON text. The `env` piece needs the `j`
// delimiter because its value `$(B)` is followed by a quote, and the sequence `)"` would end a
// plain raw literal early.
const char kManifest[] =
    R"({"version":"v1","components":[)"
    R"({"name":"web","docker":{"image":"postgres:16-alpine","file":"Dockerfile","build-context":"app",)"
    R"("build-args":[{"name":"MODE","value":"prod"}],"platform":[{"arch":"amd64"},{"arch":"arm64"}]},)"
    R"("command":["node","server.js"],"args":["--port","5000"],"identity":"app","user":"1000",)"
    R"j("env":[{"name":"A","value":"$(B)","config-ref":"db-password","component-ref":"db"}],)j"
    R"("files":[{"path":"/usr/src/app/config.js","content":"x","config-ref":"config-js"}],)"
    R"("resources":{"cpu":"200m","memory":"512Mi"},"scaling":{"min":1,"max":3},)"
    R"("storage":[{"name":"data","path":"/data","size":"8Gi","type":"standard"}],)"
    R"("scheduled":"@release","scheduled-timezone":"Europe/Berlin","max-retries":2,"ports":[5000,5432],)"
    R"("ingresses":[{"port":5000,"host":"shop","path":"/api","sticky":true}]}]})";

// The base64 text is only carried as a string here. Nothing in this test looks at the manifest
// inside it.
TEST(ManifestRecords, FullFixtures) {
  ExpectFullRoundTrip<ProjectManifest>(kManifest);
  ExpectFullRoundTrip<ManifestValidationRequest>(R"({"manifest_base64":"eyJ2ZXJzaW9uIjoidjEifQ=="})");
}

TEST(ManifestRecords, DecodingTable) {
  // Each row pairs an input with either its re-encoded JSON or `error: ` and the message. A
  // required key counts as given once it is present, so `components` may be null but not left out.
  // A null list element reads as a component without keys and fails on `name`. The number 70000
  // would fit an int32, so 70000.5 fails for its fraction and not its size. In the last row the
  // unknown keys `x`, `y`, `z`, `step` and `variant` come back sorted in among the known ones.
  RunTable(Reencode<ProjectManifest>,
           {
               {R"({"version":"v1"})", "error: no value given for required property components"},
               {R"({"components":null})", R"({"components":null})"},
               {R"({"components":[{"name":"a"},{"docker":{}}]})", "error: no value given for required property name"},
               {R"({"components":[null]})", "error: no value given for required property name"},
               {R"({"components":[{"name":"a","storage":[{"name":"d","path":"/d"}]}]})",
                "error: no value given for required property size"},
               {R"({"components":[{"name":"a","ingresses":[{"path":"/"}]}]})",
                "error: no value given for required property host"},
               {R"({"components":[{"name":"a","docker":{"build-args":[{"name":"n"}]}}]})",
                "error: no value given for required property value"},
               {R"({"components":[{"name":"a","env":[{"value":"v"}]}]})", "error: no value given for required property name"},
               {R"({"components":[{"name":"a","files":[{"content":"c"}]}]})", "error: no value given for required property path"},
               {R"({"components":[{"name":"a","max-retries":1.5}]})",
                "error: json: cannot unmarshal number 1.5 into field ManifestComponent.max-retries of type int32"},
               {R"({"components":[{"name":"a","ports":[5000,70000.5]}]})",
                "error: json: cannot unmarshal number 70000.5 into field ManifestComponent.ports of type int32"},
               // Keys outside the tables survive at every depth.
               {R"({"x":1,"components":[{"name":"a","y":2,"docker":{"z":3,"platform":[{"arch":"arm64","variant":"v8"}]},)"
                R"("scaling":{"max":2,"step":1}}]})",
                R"({"components":[{"docker":{"platform":[{"arch":"arm64","variant":"v8"}],"z":3},"name":"a",)"
                R"("scaling":{"max":2,"step":1},"y":2}],"x":1})"},
           });
  RunTable(Reencode<ManifestValidationRequest>, {{"{}", "error: no value given for required property manifest_base64"}});

  // A decoded null differs from an empty list: decoding succeeds, yet `GetComponentsOk` has no
  // value to give.
  ProjectManifest manifest;
  ASSERT_FALSE(manifest.UnmarshalJSON(R"({"components":null})"));
  EXPECT_FALSE(manifest.GetComponentsOk().has_value());
}

TEST(ManifestRecords, Encoding) {
  ProjectManifest manifest;
  // The required list is written even when unset, as null, while the unset optional `version` is
  // left out. Setting an empty list turns the null into `[]`, so callers can send either.
  EXPECT_EQ(manifest.MarshalJSON().value, R"({"components":null})");
  manifest.SetComponents({});
  EXPECT_EQ(manifest.MarshalJSON().value, R"({"components":[]})");
  manifest.SetVersion("v1");
  EXPECT_EQ(manifest.MarshalJSON().value, R"({"components":[],"version":"v1"})");

  ManifestIngressConfiguration ingress;
  ingress.SetHost("x");
  EXPECT_EQ(ingress.MarshalJSON().value, R"({"host":"x"})");
  // The getter returns an empty string for an unset path, so only `HasPath` tells unset from set
  // to empty.
  EXPECT_FALSE(ingress.HasPath());
  EXPECT_EQ(ingress.GetPath(), "");
  ingress.SetPath("/");
  EXPECT_TRUE(ingress.HasPath());
  // Required strings that were never set are written as empty strings. Encoding doesn't refuse
  // them, unlike decoding, which refuses an absent key.
  EXPECT_EQ(ManifestStorageEntry().MarshalJSON().value, R"({"name":"","path":"","size":""})");

  ManifestComponent component;
  component.SetName("db");
  component.SetPorts({5000, 5432});
  EXPECT_EQ(component.MarshalJSON().value, R"({"name":"db","ports":[5000,5432]})");
}

}  // namespace
}  // namespace vandrel
