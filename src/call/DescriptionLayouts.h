#pragma once
#include <string>

#include "call/StructLayout.h"

class CIniFile;

// The layout sections of the description an action reads (the staged file, start-up's copy
// in the session, or the hand-over record of an in-script action), for its "STRUCT"
// arguments. Section names match without regard to letter case, as the reader matches them.
class DescriptionLayouts {
 public:
  explicit DescriptionLayouts(const CIniFile& ini) : ini_(ini) {}
  DescriptionLayouts(const DescriptionLayouts&) = delete;
  DescriptionLayouts& operator=(const DescriptionLayouts&) = delete;

  bool Has(const std::string& section) const;
  // The entries of one section; valid while this object lives.
  class Section : public LayoutEntries {
   public:
    Section(const DescriptionLayouts& owner, std::string section) : owner_(owner), section_(std::move(section)) {}
    std::string Read(const std::string& key) const override;

   private:
    const DescriptionLayouts& owner_;
    std::string section_;
  };

 private:
  const CIniFile& ini_;
};
