#include "ini/IniCodePage.h"

namespace {

// Lead bytes as the platform reports them for these code pages.
constexpr IniCodePage::LeadRange kShiftJisLeads[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr IniCodePage::LeadRange kWideLeads[] = {{0x81, 0xFE}};

// Full-width Latin capitals and their small forms. In 950 the small letters w..z start a new
// row, so the capitals W..Z need a range of their own.
constexpr IniCodePage::FoldRange kFold932[] = {{0x8260, 0x8279, 0x8281}};
constexpr IniCodePage::FoldRange kFold936[] = {{0xA3C1, 0xA3DA, 0xA3E1}};
constexpr IniCodePage::FoldRange kFold949[] = {{0xA3C1, 0xA3DA, 0xA3E1}};
constexpr IniCodePage::FoldRange kFold950[] = {{0xA2CF, 0xA2E4, 0xA2E9}, {0xA2E5, 0xA2E8, 0xA340}};

template <class T, std::size_t N>
constexpr std::size_t CountOf(const T (&)[N]) {
  return N;
}

}  // namespace

IniCodePage::IniCodePage(unsigned number, const LeadRange* leads, std::size_t leadCount, const FoldRange* folds,
                         std::size_t foldCount)
    : number_(number) {
  for (std::size_t i = 0; i < leadCount && leads[i].first != 0; ++i) {
    for (unsigned byte = leads[i].first; byte <= leads[i].last; ++byte) {
      lead_[byte] = true;
      hasLeadBytes_ = true;
    }
  }
  for (std::size_t i = 0; i < foldCount && foldCount_ < kMaxFoldRanges; ++i) folds_[foldCount_++] = folds[i];
}

const IniCodePage& IniCodePage::SingleByte() {
  static const IniCodePage page(0, nullptr, 0);
  return page;
}

const IniCodePage* IniCodePage::DoubleByte(unsigned number) {
  static const IniCodePage page932(932, kShiftJisLeads, CountOf(kShiftJisLeads), kFold932, CountOf(kFold932));
  static const IniCodePage page936(936, kWideLeads, CountOf(kWideLeads), kFold936, CountOf(kFold936));
  static const IniCodePage page949(949, kWideLeads, CountOf(kWideLeads), kFold949, CountOf(kFold949));
  static const IniCodePage page950(950, kWideLeads, CountOf(kWideLeads), kFold950, CountOf(kFold950));
  switch (number) {
    case 932:
      return &page932;
    case 936:
      return &page936;
    case 949:
      return &page949;
    case 950:
      return &page950;
    default:
      return nullptr;
  }
}

// The offset within the range carries over to the target: in 950, 0xA2E6 is 1 past 0xA2E5 and
// gives 0xA341. A character outside the ranges comes back unchanged.
std::uint16_t IniCodePage::FoldDoubleByte(std::uint16_t character) const {
  for (std::size_t i = 0; i < foldCount_; ++i) {
    const FoldRange& range = folds_[i];
    if (character >= range.first && character <= range.last)
      return static_cast<std::uint16_t>(range.target + (character - range.first));
  }
  return character;
}
