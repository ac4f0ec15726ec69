# Every record's codec file instantiates the same heavy JSON templates, so one file each spends
# most of its time redoing that work: the records of `target` are compiled in two batches
# instead, one per core of the CI machine. Other sources stay one file to a unit.
function(vandrel_batch_records target)
  get_target_property(sources ${target} SOURCES)
  set(batch 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "/src/vandrel/model_[^/]*\\.cpp$")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP records_${batch})
      math(EXPR batch "(${batch} + 1) % 2")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
