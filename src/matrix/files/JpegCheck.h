#pragma once
// Qt's JPEG reader decodes a file whose data ends early, filling the missing rows with grey and
// reporting nothing; its WebP reader is handed whatever the file holds. So these files are walked
// here before Qt decodes them: a JPEG's segments, the Huffman codes of each scan's picture data
// (counted, not decoded: a scan that stops at a mark before its last block is a file cut short;
// arithmetic coding and a progressive file's AC refinements are only searched for their marks)
// and the end mark after them, a WebP's RIFF size against the file's.

#include "base/InputFile.h"

#include <cstddef>
#include <cstdint>

namespace bitloom {

// FF D8 FF at the start.
bool isJpegSignature(const std::uint8_t* head, std::size_t n) noexcept;
// "RIFF", a size, "WEBP".
bool isWebpSignature(const std::uint8_t* head, std::size_t n) noexcept;

// Throws Error (the import's message, with the byte counts) for a file cut short.
void checkJpegStructure(const InputFile& file);
void checkWebpStructure(const InputFile& file);

} // namespace bitloom
