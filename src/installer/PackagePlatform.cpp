#include "installer/PackagePlatform.h"

std::string PlatformOfTemplate(const std::string& templateText) {
  return templateText.substr(0, templateText.find(';'));
}

bool Is64BitPlatform(const std::string& platform) {
  return platform == "x64" || platform == "Arm64" || platform == "Intel64";
}

const char* ZelkWidthOfPlatform(const std::string& platform) {
  if (platform.empty() || platform == "Intel") return "x86";
  if (platform == "x64") return "x64";
  return nullptr;
}
