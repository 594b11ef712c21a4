#pragma once
// The code pages as the literal reading of the rules knows them, written out here apart from
// the module's own tables, so that a wrong entry there cannot hide behind the same entry
// here: which bytes lead a double-byte character, and the full-width Latin capitals A..Z
// with their small letters a..z, letter by letter. Number 0 is a page without lead bytes.
#include <cstdint>

struct IniReferenceCodePage {
  unsigned number;
  // Bytes 0x00 .. 0xFF in sixteen rows of sixteen; '1' marks a lead byte.
  const char* leadRows[16];
  std::uint16_t capitals[26];
  std::uint16_t smalls[26];

  bool IsLeadByte(unsigned char byte) const { return number != 0 && leadRows[byte / 16][byte % 16] == '1'; }
  // A double-byte character, the lead byte as its high 8 bits, with a full-width capital
  // turned into its small letter.
  std::uint16_t FoldDoubleByte(std::uint16_t character) const {
    for (int letter = 0; letter < 26; ++letter)
      if (capitals[letter] == character) return smalls[letter];
    return character;
  }

  // The page of that number; the one without lead bytes for any other number.
  static const IniReferenceCodePage& Get(unsigned number);
};

inline const IniReferenceCodePage& IniReferenceCodePage::Get(unsigned number) {
  static const IniReferenceCodePage kPages[] = {
      {932,
       {"................", "................", "................", "................", "................",
        "................", "................", "................", ".111111111111111", "1111111111111111",
        "................", "................", "................", "................", "1111111111111111",
        "1111111111111..."},
       {0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C,
        0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279},
       {0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D,
        0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A}},
      {936,
       {"................", "................", "................", "................", "................",
        "................", "................", "................", ".111111111111111", "1111111111111111",
        "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
        "111111111111111."},
       {0xA3C1, 0xA3C2, 0xA3C3, 0xA3C4, 0xA3C5, 0xA3C6, 0xA3C7, 0xA3C8, 0xA3C9, 0xA3CA, 0xA3CB, 0xA3CC, 0xA3CD,
        0xA3CE, 0xA3CF, 0xA3D0, 0xA3D1, 0xA3D2, 0xA3D3, 0xA3D4, 0xA3D5, 0xA3D6, 0xA3D7, 0xA3D8, 0xA3D9, 0xA3DA},
       {0xA3E1, 0xA3E2, 0xA3E3, 0xA3E4, 0xA3E5, 0xA3E6, 0xA3E7, 0xA3E8, 0xA3E9, 0xA3EA, 0xA3EB, 0xA3EC, 0xA3ED,
        0xA3EE, 0xA3EF, 0xA3F0, 0xA3F1, 0xA3F2, 0xA3F3, 0xA3F4, 0xA3F5, 0xA3F6, 0xA3F7, 0xA3F8, 0xA3F9, 0xA3FA}},
      {949,
       {"................", "................", "................", "................", "................",
        "................", "................", "................", ".111111111111111", "1111111111111111",
        "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
        "111111111111111."},
       {0xA3C1, 0xA3C2, 0xA3C3, 0xA3C4, 0xA3C5, 0xA3C6, 0xA3C7, 0xA3C8, 0xA3C9, 0xA3CA, 0xA3CB, 0xA3CC, 0xA3CD,
        0xA3CE, 0xA3CF, 0xA3D0, 0xA3D1, 0xA3D2, 0xA3D3, 0xA3D4, 0xA3D5, 0xA3D6, 0xA3D7, 0xA3D8, 0xA3D9, 0xA3DA},
       {0xA3E1, 0xA3E2, 0xA3E3, 0xA3E4, 0xA3E5, 0xA3E6, 0xA3E7, 0xA3E8, 0xA3E9, 0xA3EA, 0xA3EB, 0xA3EC, 0xA3ED,
        0xA3EE, 0xA3EF, 0xA3F0, 0xA3F1, 0xA3F2, 0xA3F3, 0xA3F4, 0xA3F5, 0xA3F6, 0xA3F7, 0xA3F8, 0xA3F9, 0xA3FA}},
      {950,
       {"................", "................", "................", "................", "................",
        "................", "................", "................", ".111111111111111", "1111111111111111",
        "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
        "111111111111111."},
       {0xA2CF, 0xA2D0, 0xA2D1, 0xA2D2, 0xA2D3, 0xA2D4, 0xA2D5, 0xA2D6, 0xA2D7, 0xA2D8, 0xA2D9, 0xA2DA, 0xA2DB,
        0xA2DC, 0xA2DD, 0xA2DE, 0xA2DF, 0xA2E0, 0xA2E1, 0xA2E2, 0xA2E3, 0xA2E4, 0xA2E5, 0xA2E6, 0xA2E7, 0xA2E8},
       {0xA2E9, 0xA2EA, 0xA2EB, 0xA2EC, 0xA2ED, 0xA2EE, 0xA2EF, 0xA2F0, 0xA2F1, 0xA2F2, 0xA2F3, 0xA2F4, 0xA2F5,
        0xA2F6, 0xA2F7, 0xA2F8, 0xA2F9, 0xA2FA, 0xA2FB, 0xA2FC, 0xA2FD, 0xA2FE, 0xA340, 0xA341, 0xA342, 0xA343}},
  };
  static const IniReferenceCodePage kSingleByte = {0, {}, {}, {}};
  for (const IniReferenceCodePage& page : kPages)
    if (page.number == number) return page;
  return kSingleByte;
}
