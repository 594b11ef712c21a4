# Source files of the installer package's Binary and File rows, written at configure time
# into the fixture folder (nothing binary is committed).
set(ZELK_INSTALLER_FIXTURES)

function(zelk_installer_fixture name content)
  set(path ${ZELK_FIXTURE_DIR}/installer-${name})
  file(WRITE ${path} "${content}")
  set(ZELK_INSTALLER_FIXTURES ${ZELK_INSTALLER_FIXTURES} ${path} PARENT_SCOPE)
endfunction()

zelk_installer_fixture(empty.bin "")
zelk_installer_fixture(quote.txt "the row whose name holds a quote\n")
zelk_installer_fixture(sqlword.txt "the row whose name reads like SQL\n")
zelk_installer_fixture(dashes.txt "the row whose name holds two dashes\n")
zelk_installer_fixture(module.txt "stands for an installed module\n")

# Every byte value but zero, so that any text-mode translation of the copy shows.
set(codes)
foreach(i RANGE 1 255)
  list(APPEND codes ${i})
endforeach()
string(ASCII ${codes} all_bytes)
zelk_installer_fixture(bytes.bin "${all_bytes}")

# 25000 bytes: 1000 numbered lines of 25 bytes, so that a piece copied twice, dropped or
# out of order shows in the copy.
set(lines "")
foreach(i RANGE 1 1000)
  string(LENGTH "${i}" digits)
  math(EXPR pad "5 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  string(APPEND lines "blob line ${zeros}${i} ........\n")
endforeach()
zelk_installer_fixture(big.bin "${lines}")
