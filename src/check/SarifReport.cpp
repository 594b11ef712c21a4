/*
 * Writes the findings as one SARIF log. WriteSarif first works out everything the log refers to:
 * the ordered findings, the locations of the description file and the package, the root's URI and
 * the list of rules used. Only then does it print, because the rules come before the results that
 * point into them by index. LocationOf decides whether a file is named relative to the source
 * root, and ArtifactUri does the escaping for both forms.
 */
#include "SarifReport.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "JsonText.h"
#include "Report.h"

namespace {

const char kSchema[] = "https://json.schemastore.org/sarif-2.1.0.json";

// SARIF fixes the words a level may have, so these are bound to the standard, whatever
// SeverityWord prints elsewhere.
const char* SarifLevel(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    default:
      return "note";
  }
}

bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

constexpr const char* kSourceRootId = "SRCROOT";

// A path made whole from the current folder, without "." and ".." parts.
std::filesystem::path WholePath(const std::string& path) {
  // With an error code, absolute() reports failure here and does not throw; the path is then used
  // as given. The normalizing works on the text alone, so the file need not exist and links are
  // not followed.
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(path), error);
  return (error ? std::filesystem::path(path) : whole).lexically_normal();
}

// An artifact's location: its path below the source root with the root's id, or its own URI.
struct Location {
  std::string uri;
  bool belowRoot = false;
};

Location LocationOf(const std::string& path, bool isFile, const std::filesystem::path& root) {
  // A row name is no path, so it must not be joined to the current folder.
  if (!isFile) return {ArtifactUri(path), false};
  const std::filesystem::path relative = WholePath(path).lexically_relative(root);
  const std::string text = relative.generic_string();
  // An empty result means that no relative path exists, as between two Windows drives. The test
  // for "../" includes the slash, so a file named "..notes" in the root still counts as below it.
  if (text.empty() || text == "." || text == ".." || text.rfind("../", 0) == 0 || relative.is_absolute())
    return {ArtifactUri(WholePath(path).string()), false};
  return {ArtifactUri(text), true};
}

std::string LocationJson(const Location& location) {
  std::string json = "{\"uri\": " + JsonText(location.uri);
  if (location.belowRoot) json += std::string(", \"uriBaseId\": \"") + kSourceRootId + "\"";
  return json + "}";
}

}  // namespace

std::string ArtifactUri(const std::string& path) {
  std::string uri;
  std::size_t start = 0;
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  if (drive) {
    uri = "file:///" + path.substr(0, 2);
    start = 2;
  } else if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
    uri = "file://";
  }
  for (std::size_t i = start; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '/' || c == '\\') {
      uri += '/';
    } else if (Unreserved(c)) {
      uri += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

void WriteSarif(std::FILE* out, const Diagnostics& diagnostics, const SarifArtifacts& artifacts,
                const std::string& version) {
  const std::vector<Diagnostic> findings = Ordered(diagnostics);
  const std::filesystem::path root = WholePath(artifacts.sourceRoot.empty() ? "." : artifacts.sourceRoot);
  const Location ini = LocationOf(artifacts.iniName, artifacts.iniIsFile, root);
  const Location package = LocationOf(artifacts.packageName, true, root);
  // The root's file URI ends in '/', so that the relative URIs resolve below it.
  std::string rootUri = ArtifactUri(root.string());
  if (rootUri.empty() || rootUri.back() != '/') rootUri += '/';
  std::vector<const Rule*> rules;  // in the order of their first finding; a result names its index
  // Runs parallel to findings: for rules A, B, A it holds 0, 1, 0 while rules holds A, B. Rules
  // are compared by address, which works because each is a single object.
  std::vector<std::size_t> ruleIndex;
  for (const Diagnostic& d : findings) {
    std::size_t index = 0;
    while (index < rules.size() && rules[index] != d.rule) ++index;
    if (index == rules.size()) rules.push_back(d.rule);
    ruleIndex.push_back(index);
  }

  std::fprintf(out, "{\n  \"$schema\": %s,\n  \"version\": \"2.1.0\",\n  \"runs\": [{\n", JsonText(kSchema).c_str());
  std::fprintf(out, "    \"tool\": {\"driver\": {\"name\": \"zelk-check\", \"version\": %s, \"rules\": [",
               JsonText(version).c_str());
  for (std::size_t i = 0; i < rules.size(); ++i)
    std::fprintf(out, "%s\n      {\"id\": %s, \"shortDescription\": {\"text\": %s}}", i ? "," : "",
                 JsonText(rules[i]->code).c_str(), JsonText(rules[i]->text).c_str());
  std::fprintf(out, "%s]}},\n    \"originalUriBaseIds\": {\"%s\": {\"uri\": %s}},\n    \"results\": [",
               rules.empty() ? "" : "\n    ", kSourceRootId, JsonText(rootUri).c_str());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Diagnostic& d = findings[i];
    std::string region;
    if (d.line > 0) region = ", \"region\": {\"startLine\": " + std::to_string(d.line) + "}";
    std::fprintf(out,
                 "%s\n      {\"ruleId\": %s, \"ruleIndex\": %zu, \"level\": \"%s\", \"message\": {\"text\": %s}, "
                 "\"locations\": [{\"physicalLocation\": {\"artifactLocation\": %s%s}}]}",
                 i ? "," : "", JsonText(d.rule->code).c_str(), ruleIndex[i], SarifLevel(d.rule->level),
                 JsonText(FindingText(d)).c_str(), LocationJson(d.line > 0 ? ini : package).c_str(), region.c_str());
  }
  std::fprintf(out, "%s]\n  }]\n}\n", findings.empty() ? "" : "\n    ");
}
