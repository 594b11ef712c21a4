# Description files and packages of the benchmarks, written at configure time for a given
# number of action sections DLL0 .. DLL<count - 1>. Every section carries Module, Source,
# Func, Return and Arg0 .. Arg5, the keys one action reads.
#
#   bench-local-<count>.ini  every section a "Local" module: the staged file of the action runs
#   bench-loaded-<count>.ini every section lstrlenA of kernel32.dll, a "Local" module that every
#                            process has loaded already: an action with nothing to load
#   bench-mixed-<count>.ini  sections in turn "Installed", "Binary" targeted by an in-script
#                            CustomAction row, and "Local": the Dll_.ini row of the package
#   bench-<count>.wxs        the package around bench-mixed-<count>.ini

# Writes content to file only when it differs, so that a new configure does not rebuild.
function(zelk_bench_write file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# The entries after Source, alike in every section but for their numbers.
function(zelk_bench_call_entries n out)
  set(${out}
    "Func=Combine6\r\nReturn=[BENCH_RESULT], NUMBER\r\nArg0=in, ${n}, NUMBER\r\nArg1=in, 0x10, NUMBER\r\nArg2=in, \"bench${n}\", STRING\r\nArg3=in, 0, null_pointer\r\nArg4=in, [BENCH_WORD], NUMBER\r\nArg5=in, MsiHandle, NUMBER\r\n\r\n"
    PARENT_SCOPE)
endfunction()

function(zelk_bench_fixtures count module_path)
  set(local "")
  set(loaded "")
  set(mixed "")
  set(files "")
  set(actions "")
  set(refs "")
  math(EXPR last "${count} - 1")
  foreach(n RANGE ${last})
    zelk_bench_call_entries(${n} call)
    string(APPEND local "[DLL${n}]\r\nSilent=Yes\r\nModule=${module_path}\r\nSource=Local\r\n${call}")
    string(APPEND loaded "[DLL${n}]\r\nSilent=Yes\r\nModule=kernel32.dll\r\nSource=Local\r\nFunc=lstrlenA\r\nReturn=[BENCH_RESULT], NUMBER\r\nArg0=in, \"bench${n}\", STRING\r\n\r\n")
    math(EXPR kind "${n} % 3")
    if(kind EQUAL 0)
      string(APPEND mixed "[DLL${n}]\r\nSilent=Yes\r\nModule=bench_${n}.dll\r\nSource=Installed, BenchFile${n}\r\n${call}")
      # A component of its own per installed file, as a package of separate modules has.
      set(padded "000000000000${n}")
      string(LENGTH "${padded}" length)
      math(EXPR start "${length} - 12")
      string(SUBSTRING "${padded}" ${start} 12 padded)
      string(APPEND files
        "          <Component Id=\"BenchComponent${n}\" Guid=\"{5B0E7C21-9D52-4E1B-B3C6-${padded}}\">\n"
        "            <File Id=\"BenchFile${n}\" Name=\"bench_${n}.txt\" Source=\"bench-readme.txt\" KeyPath=\"yes\"/>\n"
        "          </Component>\n")
      string(APPEND refs "      <ComponentRef Id=\"BenchComponent${n}\"/>\n")
    elseif(kind EQUAL 1)
      string(APPEND mixed "[DLL${n}]\r\nSilent=Yes\r\nModule=bench_copy_${n}.dll\r\nSource=Binary, BenchModule\r\n${call}")
      string(APPEND actions
        "    <CustomAction Id=\"BenchDeferred${n}\" BinaryKey=\"ZelkBinary\" DllEntry=\"DLL${n}\" Execute=\"deferred\"/>\n")
    else()
      string(APPEND mixed "[DLL${n}]\r\nSilent=Yes\r\nModule=${module_path}\r\nSource=Local\r\n${call}")
    endif()
  endforeach()

  # Product codes differ per count: the staged file is named after it.
  set(code "000000000000${count}")
  string(LENGTH "${code}" length)
  math(EXPR start "${length} - 12")
  string(SUBSTRING "${code}" ${start} 12 code)
  set(wxs
"<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Generated: the benchmark package of ${count} action sections. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"{5B0E7C21-9D52-4E1B-B3C5-${code}}\" Name=\"Zelk benchmark ${count}\" Language=\"1033\"
           Version=\"1.0.0\" Manufacturer=\"Zelk benchmarks\" UpgradeCode=\"{5B0E7C21-9D52-4E1B-B3C4-${code}}\">
    <Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>
    <Media Id=\"1\" Cabinet=\"bench.cab\" EmbedCab=\"yes\"/>
    <Property Id=\"BENCH_WORD\" Value=\"7\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFilesFolder\">
        <Directory Id=\"INSTALLDIR\" Name=\"ZelkBench${count}\">
${files}        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"Main\" Level=\"1\">
${refs}    </Feature>
    <Binary Id=\"Dll_.ini\" SourceFile=\"bench-mixed-${count}.ini\"/>
    <Binary Id=\"BenchModule\" SourceFile=\"zelk_bench_module.dll\"/>
    <Binary Id=\"ZelkBinary\" SourceFile=\"zelk_bench_module.dll\"/>
${actions}  </Product>
</Wix>
")
  zelk_bench_write(${ZELK_FIXTURE_DIR}/bench-local-${count}.ini "${local}")
  zelk_bench_write(${ZELK_FIXTURE_DIR}/bench-loaded-${count}.ini "${loaded}")
  zelk_bench_write(${ZELK_FIXTURE_DIR}/bench-mixed-${count}.ini "${mixed}")
  zelk_bench_write(${ZELK_FIXTURE_DIR}/bench-${count}.wxs "${wxs}")
endfunction()
