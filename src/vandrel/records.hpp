#pragma once
// Every record of the data model, for code that handles any of them (printers, tests). A new
// record adds its header here and its name to VANDREL_ALL_RECORDS.

#include "vandrel/model_access_key.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_api_response_message.hpp"
#include "vandrel/model_user.hpp"

namespace vandrel {

#define VANDREL_ALL_RECORDS(X) \
  X(AccessKey)                 \
  X(ApiResponse)               \
  X(ApiResponseMessage)        \
  X(User)

// Calls f.template operator()<R>() for every record type R, as in
//   ForEachRecordType([]<class R>() { ... });
template <class F>
void ForEachRecordType(F&& f) {
#define VANDREL_CALL_FOR_RECORD(R) f.template operator()<R>();
  VANDREL_ALL_RECORDS(VANDREL_CALL_FOR_RECORD)
#undef VANDREL_CALL_FOR_RECORD
}

}  // namespace vandrel
