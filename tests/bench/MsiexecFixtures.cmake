# The packages of the end-to-end comparison, installed by Wine's msiexec (scripts/bench-msiexec.sh).
# Each Zelk package pairs with one of the same description that schedules no DLLn action, so
# that the difference of a pair is its actions alone (start-up's cost grows with the description):
#   bench-zelk-0-40 / bench-zelk-40-40       ZelkStartup and ZelkCleanup around 0 or 40 DLLn
#                                            actions of a 40-section description, each lstrlenA
#                                            of kernel32.dll on a property, its result set as
#                                            another property
#   bench-zelk-0-1000 / bench-zelk-40-1000   the same 40 actions in a description of 1,000
#                                            sections
#   bench-zelk-0-1mb / bench-zelk-40-1mb     the same in a description of about 1 MB (200 more
#                                            sections of 5 KB each)
#   bench-zelk-0-1100 / bench-zelk-1100-1100 1,100 actions in one installation (the exports of
#                                            a description of 1,000 sections, some twice)
#   bench-hand-1 / bench-hand-40 / bench-hand-1100
#                                            1, 40 or 1,100 custom actions of a hand-written DLL
#                                            that do the same (module/HandWritten.c)
# Every package carries one installed file.
# ZELK_BENCH_MODULE names the module the Zelk packages carry: this build's, or another build's
# to measure it against (the figures before a change).

zelk_add_test_module(zelk_bench_handwritten ${CMAKE_CURRENT_LIST_DIR}/module/HandWritten.c)
target_link_libraries(zelk_bench_handwritten PRIVATE msi)
set(ZELK_BENCH_MODULE "${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll" CACHE FILEPATH
    "The module the Zelk packages of the msiexec comparison carry")
file(RELATIVE_PATH bench_zelk_dll ${ZELK_FIXTURE_DIR} ${ZELK_BENCH_MODULE})

# name: the package's name; kind: zelk or hand; count: the number of actions it schedules.
# SECTIONS: the DLLn sections of the description (count at least); FILLER: sections of 5 KB
# each beside them.
function(zelk_bench_msiexec_package name kind count)
  cmake_parse_arguments(PKG "" "SECTIONS;FILLER" "" ${ARGN})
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
    # After InstallFinalize, where 1,100 actions fit between start-up and clean-up.
    string(APPEND sequence "      <Custom Action=\"ZelkStartup\" Sequence=\"6601\">NOT Installed</Custom>\n"
                           "      <Custom Action=\"ZelkCleanup\" Sequence=\"8000\">NOT Installed</Custom>\n")
    if(ZELK_BENCH_MODULE STREQUAL "${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll")
      list(APPEND deps Zelk)
    endif()
    set(sections ${count})  # SECTIONS is given where count is above 1000
    if(PKG_SECTIONS)
      set(sections ${PKG_SECTIONS})
    endif()
    math(EXPR last "${sections} - 1")
    foreach(n RANGE ${last})
      string(APPEND description "[DLL${n}]\r\nSilent=Yes\r\nModule=kernel32.dll\r\nSource=Local\r\nFunc=lstrlenA\r\n"
                                "Return=[BENCH_LEN], NUMBER\r\nArg0=in, [BENCH_TEXT], STRING\r\n\r\n")
    endforeach()
    if(PKG_FILLER)
      string(REPEAT "x" 240 text)
      set(filler "")
      foreach(k RANGE 1 20)
        string(APPEND filler "Note${k}=${text}\r\n")
      endforeach()
      foreach(k RANGE 1 ${PKG_FILLER})
        string(APPEND description "[Notes${k}]\r\n${filler}\r\n")
      endforeach()
    endif()
  else()
    string(APPEND binaries "    <Binary Id=\"HandBinary\" SourceFile=\"zelk_bench_handwritten.dll\"/>\n")
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(n RANGE ${last})
      math(EXPR position "6602 + ${n}")
      # DLL0 .. DLL999: an installation of more actions runs some exports more than once.
      math(EXPR export "${n} % 1000")
      if(kind STREQUAL "zelk")
        string(APPEND actions
          "    <CustomAction Id=\"Count${n}\" BinaryKey=\"ZelkBinary\" DllEntry=\"DLL${export}\" Execute=\"immediate\"/>\n")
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
    list(APPEND files ${ZELK_FIXTURE_DIR}/${name}.ini ${ZELK_BENCH_MODULE})
  endif()
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/${name}.msi
    COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o ${name}.msi ${name}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${files} ${deps}
    COMMENT "Building package ${name}.msi")
  set_property(GLOBAL APPEND PROPERTY ZELK_BENCH_MSIEXEC_PACKAGES ${ZELK_FIXTURE_DIR}/${name}.msi)
endfunction()

zelk_bench_msiexec_package(bench-zelk-0-40 zelk 0 SECTIONS 40)
zelk_bench_msiexec_package(bench-zelk-40-40 zelk 40)
zelk_bench_msiexec_package(bench-zelk-0-1000 zelk 0 SECTIONS 1000)
zelk_bench_msiexec_package(bench-zelk-40-1000 zelk 40 SECTIONS 1000)
zelk_bench_msiexec_package(bench-zelk-0-1mb zelk 0 SECTIONS 40 FILLER 200)
zelk_bench_msiexec_package(bench-zelk-40-1mb zelk 40 SECTIONS 40 FILLER 200)
zelk_bench_msiexec_package(bench-zelk-0-1100 zelk 0 SECTIONS 1000)
zelk_bench_msiexec_package(bench-zelk-1100-1100 zelk 1100 SECTIONS 1000)
zelk_bench_msiexec_package(bench-hand-1 hand 1)
zelk_bench_msiexec_package(bench-hand-40 hand 40)
zelk_bench_msiexec_package(bench-hand-1100 hand 1100)
get_property(bench_msiexec_packages GLOBAL PROPERTY ZELK_BENCH_MSIEXEC_PACKAGES)
add_custom_target(zelk_bench_msiexec DEPENDS ${bench_msiexec_packages})
