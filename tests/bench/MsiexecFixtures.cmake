# The packages of the end-to-end comparison, installed by Wine's msiexec (scripts/bench-msiexec.sh):
#   bench-zelk-0.msi / bench-zelk-20.msi   ZelkStartup and ZelkCleanup around 0 or 20 DLLn
#                                          actions, each lstrlenA of kernel32.dll on a property,
#                                          its result set as another property
#   bench-hand-1.msi / bench-hand-20.msi   1 or 20 custom actions of a hand-written DLL that do
#                                          the same (module/HandWritten.c)
# Both kinds carry one installed file, so that a difference of a pair is its actions alone.

zelk_add_test_module(zelk_bench_handwritten ${CMAKE_CURRENT_LIST_DIR}/module/HandWritten.c)
target_link_libraries(zelk_bench_handwritten PRIVATE msi)
file(RELATIVE_PATH bench_zelk_dll ${ZELK_FIXTURE_DIR} ${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll)

# kind: zelk or hand; count: the number of actions of the kind.
function(zelk_bench_msiexec_package kind count)
  set(name bench-${kind}-${count})
  string(UUID product NAMESPACE 5b0e7c21-9d52-4e1b-b3c6-0a1b2c3d4e5f NAME "product-${name}" TYPE SHA1 UPPER)
  string(UUID upgrade NAMESPACE 5b0e7c21-9d52-4e1b-b3c6-0a1b2c3d4e5f NAME "upgrade-${name}" TYPE SHA1 UPPER)
  string(UUID component NAMESPACE 5b0e7c21-9d52-4e1b-b3c6-0a1b2c3d4e5f NAME "component-${name}" TYPE SHA1 UPPER)
  set(binaries "")
  set(actions "")
  set(sequence "")
  set(description "")
  set(deps zelk_bench_handwritten)
  if(kind STREQUAL "zelk")
    string(APPEND binaries "    <Binary Id=\"ZelkBinary\" SourceFile=\"${bench_zelk_dll}\"/>\n"
                           "    <Binary Id=\"Dll_.ini\" SourceFile=\"${name}.ini\"/>\n")
    string(APPEND actions
      "    <CustomAction Id=\"ZelkStartup\" BinaryKey=\"ZelkBinary\" DllEntry=\"ZelkStartup\" Execute=\"immediate\"/>\n"
      "    <CustomAction Id=\"ZelkCleanup\" BinaryKey=\"ZelkBinary\" DllEntry=\"ZelkCleanup\" Execute=\"immediate\"/>\n")
    string(APPEND sequence "      <Custom Action=\"ZelkStartup\" Sequence=\"1001\">NOT Installed</Custom>\n"
                           "      <Custom Action=\"ZelkCleanup\" Sequence=\"1399\">NOT Installed</Custom>\n")
    list(APPEND deps Zelk)
  else()
    string(APPEND binaries "    <Binary Id=\"HandBinary\" SourceFile=\"zelk_bench_handwritten.dll\"/>\n")
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(n RANGE ${last})
      math(EXPR position "1002 + ${n}")
      if(kind STREQUAL "zelk")
        string(APPEND description "[DLL${n}]\r\nSilent=Yes\r\nModule=kernel32.dll\r\nSource=Local\r\nFunc=lstrlenA\r\n"
                                  "Return=[BENCH_LEN], NUMBER\r\nArg0=in, [BENCH_TEXT], STRING\r\n\r\n")
        string(APPEND actions
          "    <CustomAction Id=\"Count${n}\" BinaryKey=\"ZelkBinary\" DllEntry=\"DLL${n}\" Execute=\"immediate\"/>\n")
      else()
        string(APPEND actions
          "    <CustomAction Id=\"Count${n}\" BinaryKey=\"HandBinary\" DllEntry=\"CountText\" Execute=\"immediate\"/>\n")
      endif()
      string(APPEND sequence "      <Custom Action=\"Count${n}\" Sequence=\"${position}\">NOT Installed</Custom>\n")
    endforeach()
  endif()
  set(wxs
"<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Generated: ${count} ${kind} actions, for the end-to-end comparison. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"{${product}}\" Name=\"Zelk benchmark ${name}\" Language=\"1033\" Version=\"1.0.0\"
           Manufacturer=\"Zelk benchmarks\" UpgradeCode=\"{${upgrade}}\">
    <Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>
    <Media Id=\"1\" Cabinet=\"bench.cab\" EmbedCab=\"yes\"/>
    <Property Id=\"BENCH_TEXT\" Value=\"eleven char\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"${ZELK_PROGRAM_FILES}\">
        <Directory Id=\"INSTALLDIR\" Name=\"ZelkBench-${name}\">
          <Component Id=\"BenchComponent\" Guid=\"{${component}}\" Win64=\"${ZELK_WIN64}\">
            <File Id=\"BenchFile\" Name=\"readme.txt\" Source=\"bench-readme.txt\" KeyPath=\"yes\"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"Main\" Level=\"1\">
      <ComponentRef Id=\"BenchComponent\"/>
    </Feature>
${binaries}${actions}    <InstallExecuteSequence>
${sequence}    </InstallExecuteSequence>
  </Product>
</Wix>
")
  zelk_bench_write(${ZELK_FIXTURE_DIR}/${name}.wxs "${wxs}")
  set(files ${ZELK_FIXTURE_DIR}/${name}.wxs ${ZELK_FIXTURE_DIR}/bench-readme.txt)
  if(kind STREQUAL "zelk")
    zelk_bench_write(${ZELK_FIXTURE_DIR}/${name}.ini "${description}")
    list(APPEND files ${ZELK_FIXTURE_DIR}/${name}.ini)
  endif()
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/${name}.msi
    COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o ${name}.msi ${name}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${files} ${deps}
    COMMENT "Building package ${name}.msi")
  set_property(GLOBAL APPEND PROPERTY ZELK_BENCH_MSIEXEC_PACKAGES ${ZELK_FIXTURE_DIR}/${name}.msi)
endfunction()

zelk_bench_msiexec_package(zelk 0)
zelk_bench_msiexec_package(zelk 20)
zelk_bench_msiexec_package(hand 1)
zelk_bench_msiexec_package(hand 20)
get_property(bench_msiexec_packages GLOBAL PROPERTY ZELK_BENCH_MSIEXEC_PACKAGES)
add_custom_target(zelk_bench_msiexec DEPENDS ${bench_msiexec_packages})
