#pragma once
#include <cstddef>
#include <cstdint>

// What INI reading needs of an ANSI code page: which bytes start a double-byte character,
// and how the name order folds the letter case of double-byte characters. The tables of
// the double-byte code pages are spelled out here, so that their rules hold (and can be
// tested) whatever code page the process itself runs under.
class IniCodePage {
 public:
  struct LeadRange {
    unsigned char first;
    unsigned char last;
  };
  // Double-byte characters first..last fold to target, target + 1, ...
  struct FoldRange {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t target;
  };
  static constexpr std::size_t kMaxFoldRanges = 2;

  // A code page without lead bytes; number 0 stands for the system's own.
  static const IniCodePage& SingleByte();
  // The tables of 932, 936, 949 and 950; null for any other number.
  static const IniCodePage* DoubleByte(unsigned number);

  // Ranges end at the first range whose first byte is 0 (the platform's own form), or after
  // leadCount ranges. At most kMaxFoldRanges fold ranges are kept.
  IniCodePage(unsigned number, const LeadRange* leads, std::size_t leadCount, const FoldRange* folds = nullptr,
              std::size_t foldCount = 0);

  unsigned Number() const { return number_; }
  bool HasLeadBytes() const { return hasLeadBytes_; }
  bool IsLeadByte(unsigned char byte) const { return lead_[byte]; }
  // A double-byte character (lead byte as the high 8 bits) with full-width capitals folded.
  std::uint16_t FoldDoubleByte(std::uint16_t character) const;

 private:
  unsigned number_;
  bool hasLeadBytes_ = false;
  bool lead_[256] = {};
  FoldRange folds_[kMaxFoldRanges] = {};
  std::size_t foldCount_ = 0;
};
