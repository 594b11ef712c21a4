/*
 * Looks up the sentence that explains a finding's code. The sentences sit in one constant table of
 * code and text pairs, private to this file, and RuleDescription walks it from the top until a
 * code matches. A call changes nothing, so calls need no order and no preparation. The caller gets
 * a string of its own: the matching sentence, or the code it passed in.
 */
#include "RuleTexts.h"

namespace {

// One row of the table. Both pointers refer to string literals, which live as long as the program,
// so a row owns nothing and the table can be built at compile time. Neither may be null, since the
// lookup compares one and builds a string from the other.
struct RuleText {
  // Compared byte for byte: upper and lower case differ, and blanks are not trimmed.
  const char* code;
  const char* text;
};

// The rows stand in alphabetical order of code, which makes a duplicate easy to spot; the lookup
// does not rely on it. A code should occur once, since the first match wins and a second row would
// never be reached. The array takes its size from its rows, so a new one needs no count or end
// marker. If a code is changed here but not where findings get theirs, it no longer matches and
// the bare code is returned.
constexpr RuleText kRules[] = {
    {"action-type", "A Zelk action's custom action type is none that a DLL action can have"},
    {"arg-gap", "An argument after a missing or empty one is never read"},
    {"bad-guid", "A GUID value is not in registry form between delimiters"},
    {"buffer-size", "A buffer size is not a decimal number in the allowed range"},
    {"cleanup-missing", "The package has no ZelkCleanup action in InstallExecuteSequence"},
    {"cleanup-order", "ZelkCleanup runs before an action that needs the staged description file"},
    {"deferred-after-finalize", "A deferred action is sequenced after InstallFinalize"},
    {"deferred-before-initialize", "A deferred action is sequenced before InstallInitialize"},
    {"deferred-writeback", "An in-script action writes a value back to a property, which the installer drops"},
    {"field-count", "A layout field's N is not a number from 1 to 65536"},
    {"field-no-property", "A layout field's property reference names no property"},
    {"field-type", "A layout field's type is not one the action knows"},
    {"field-value", "A layout field's value does not fit its type"},
    {"file-key", "An Installed source names a key the File table lacks"},
    {"file-name", "The Module differs from the name of the installed file it names"},
    {"func-blank", "Func has a blank at its start or end"},
    {"handover-replaced", "A set-property action replaces an action's hand-over data after ZelkStartup"},
    {"imports-not-checked", "The DLLs a module imports are not checked: there is no system folder to read"},
    {"installed-before-costing", "An immediate action uses an installed module before costing gives its folder"},
    {"installed-before-files", "An immediate action uses an installed module before the files are installed"},
    {"last-error-not-property", "The last-error entry is not a property reference"},
    {"layout-fields", "A layout section has no fields or more than 256"},
    {"layout-pack", "A layout section's Pack is not 1, 2, 4 or 8"},
    {"layout-reserved", "A STRUCT argument names an action's section or one that start-up writes"},
    {"layout-size", "A structure is larger than 64 KiB"},
    {"layout-writes-nothing", "An out STRUCT argument's layout has no property field"},
    {"literal-delimiters", "A text literal loses its first and last characters as delimiters"},
    {"missing-binary", "A Binary row that an action or a section names is missing or unreadable"},
    {"missing-import", "A module imports a DLL that is neither a system DLL nor installed beside it"},
    {"missing-layout", "A STRUCT argument names no layout section of the description file"},
    {"missing-section", "A scheduled action has no section in the description file"},
    {"module-machine", "The module is built for another machine than the package"},
    {"module-not-found", "The module is not in the module folder, so its exports are not checked"},
    {"module-not-pe", "The module is not a file the system can load"},
    {"no-description", "The package has no description file Binary row"},
    {"no-export", "The module does not export the function that Func names"},
    {"no-func", "A section has no Func"},
    {"no-module", "A section has an empty Module"},
    {"no-zelk-export", "The Zelk Binary row does not export the entry point an action names"},
    {"out-not-property", "An out argument is not a property reference"},
    {"property-unset", "A property is read that the package never sets"},
    {"return-not-property", "Return is not a property reference"},
    {"script-outside-execute", "An in-script action is sequenced outside InstallExecuteSequence"},
    {"script-property", "An in-script action reads a property that the installation script does not carry"},
    {"silent-value", "A Silent value other than exactly Yes silences nothing"},
    {"stack-bytes", "The described argument words differ from what the function removes from the stack"},
    {"startup-deferred", "ZelkStartup runs from the installation script"},
    {"startup-missing", "The package has no ZelkStartup action in InstallExecuteSequence"},
    {"startup-order", "ZelkStartup does not run before an action that needs it"},
    {"too-many-arguments", "A section describes more arguments than one call takes"},
    {"unknown-direction", "An argument's direction is not in, out or inout"},
    {"unknown-key", "A key that the action never reads"},
    {"unknown-sequence-action", "A sequence names an action that is no standard action, custom action or dialog"},
    {"unknown-source", "The Source kind is not Local, Binary or Installed"},
    {"unknown-token", "A convention or success rule that the action does not know"},
    {"unknown-type", "A type that the action does not know"},
    {"unused-layout", "A layout section that no STRUCT argument names"},
    {"unused-section", "A section that no custom action runs"},
    {"value-cut", "A value longer than the action reads"},
    {"value-punctuation", "An entry holds an apostrophe or more commas than its pattern"},
    {"zelk-machine", "The Zelk Binary row is built for another machine than the package"},
};

}  // namespace

std::string RuleDescription(const std::string& code) {
  // One side is a std::string, so this compares contents and not addresses. For "no-func" the loop
  // passes the rows above it and returns "A section has no Func".
  for (const RuleText& rule : kRules)
    if (code == rule.code) return rule.text;
  // Reached when no row matched: "No-Func" comes back as "No-Func", and an empty code as an empty
  // string. A caller that must notice a miss can compare the result with the code, since no row's
  // text equals its own code.
  return code;
}
