#include "CheckRun.h"

#include "LayoutView.h"

#include "HostText.h"
#include "ModuleFiles.h"
#include "PackageReader.h"

namespace {

// The package (when there is one) and the description file's bytes: the row, or the file
// that stands for it. haveDescription false: the package has no row.
bool ReadInputs(const CheckRequest& request, std::unique_ptr<PackageReader>& reader, Package& package,
                std::string& bytes, bool& haveDescription, std::string& error) {
  if (!request.packagePath.empty()) {
    std::string openError;
    reader = OpenPackage(request.packagePath, openError);
    if (!reader) {
      error = "cannot read the package " + request.packagePath + ": " + openError;
      return false;
    }
    LoadPackage(*reader, package);
  }

  if (!request.iniPath.empty()) {
    if (!ReadWholeFile(request.iniPath, bytes)) {
      error = "cannot read the description file " + request.iniPath;
      return false;
    }
  } else if (!package.binaries.count(kDescriptionRowName)) {
    haveDescription = false;
  } else if (!reader->ReadBinary(kDescriptionRowName, bytes)) {
    error = "cannot read the Binary row " + std::string(kDescriptionRowName) + " of " + request.packagePath;
    return false;
  }
  return true;
}

// What every run reads: the package, and the description file loaded as the module loads it.
struct Inputs {
  explicit Inputs(const CheckRequest& request) : ini(HostIniCodePage(request.codePage)) {}
  std::unique_ptr<PackageReader> reader;
  Package package;
  Description ini;
  bool haveDescription = true;
};

bool LoadInputs(const CheckRequest& request, Inputs& inputs, std::string& error) {
  std::string bytes;
  if (!ReadInputs(request, inputs.reader, inputs.package, bytes, inputs.haveDescription, error)) return false;
  inputs.ini.Load(std::move(bytes), HostUtf16ToAnsi(), HostConversionCodePage(request.codePage));
  return true;
}

}  // namespace

bool RunLayout(const CheckRequest& request, std::string& text, bool& laidOut, std::string& error) {
  Inputs inputs(request);
  if (!LoadInputs(request, inputs, error)) return false;
  laidOut = LayoutTable(inputs.ini, request.layoutName, text);
  return true;
}

bool RunChecks(const CheckRequest& request, Diagnostics& out, std::string& error) {
  Inputs inputs(request);
  if (!LoadInputs(request, inputs, error)) return false;
  const bool haveDescription = inputs.haveDescription;
  Package& package = inputs.package;
  CheckContext context{inputs.ini, request.packagePath.empty() ? nullptr : &package, request.options, out, {}};
  if (context.package) context.actions = FindZelkActions(package);
  context.described = haveDescription;
  context.api = request.api;
  if (!haveDescription && !context.actions.empty())
    out.Add(rules::kNoDescription, 0, "", "",
            "the package has no Binary row " + std::string(kDescriptionRowName) +
                ": ZelkStartup fails and no DLLn action finds its section");

  CheckSchedule(context);
  CheckSequenceTables(context);
  CheckSections(context);
  CheckLayouts(context);
  CheckModules(context);
  CheckPrototypes(context);
  CheckProperties(context);
  CheckFailKeys(context);
  return true;
}
