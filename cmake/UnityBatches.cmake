# Most sources of the large modules and test programs are short: a command, a tool family, an
# operation or a test file of a hundred lines that spends nearly all its compile time parsing the
# same headers (the API catalogue, the record codecs, the frame) and instantiating the same codec
# templates. Compiled in batches of `size` files, one unit per batch, that work is done once per
# batch instead of once per file. Files are batched in the order of the target's sources, so
# neighbours of one folder, which share the most headers, go together.
#
# Every source still compiles on its own (each includes what it uses; scripts/compile_alone.py
# checks it); a file-local helper's name must be unique within its module, as in any unity batch.
function(vandrel_unity_batches target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${size})
endfunction()
