#!/usr/bin/env bash
# Checks what a shared libtapewise exports: every defined dynamic symbol,
# demangled, must be a name of the public API in include/tapewise/tapewise.h,
# include/tapewise/program_tape.h, include/tapewise/program_source.h,
# include/tapewise/frame_reader.h, include/tapewise/places.h,
# include/tapewise/octal.h, include/tapewise/assembler.h,
# include/tapewise/loader_tape.h, include/tapewise/tape_comparison.h,
# include/tapewise/tape_merge.h, include/tapewise/sha256.h and
# include/tapewise/tape_report.h
# (include/tapewise/names.h is constexpr and exports nothing), and every
# name of that API must be there. An internal that slips out (a
# TAPEWISE_API in src/, or a class of the insides left visible) fails.
#
#   scripts/check-exports.sh build/deb/libtapewise.so
set -euo pipefail
library=${1:?usage: scripts/check-exports.sh path/to/libtapewise.so}

converter='(Encoder|Decoder|Lister|Unlister)'
size='unsigned (long|int)'
view='std::basic_string_view<char, std::char_traits<char> >'
string='std::(__cxx11::)?basic_string<char, std::char_traits<char>, std::allocator<char> >'
# One extended regular expression per name of the API, each for the whole
# demangled symbol; \1 is the converter's own name.
api=(
  "tapewise::version\(\)"
  "tapewise::(encode|decode)(\[abi:cxx11\])?\($view\)"
  "tapewise::list(\[abi:cxx11\])?\($view, int, int\)"
  "tapewise::unlist(\[abi:cxx11\])?\($view\)"
  "tapewise::encode(\[abi:cxx11\])?\($view, (tapewise::EncoderCounts&, )?$size, $size\)"
  "tapewise::decode(\[abi:cxx11\])?\($view, tapewise::DecoderCounts&\)"
  "tapewise::list(\[abi:cxx11\])?\($view, tapewise::ListerCounts&, int, int\)"
  "tapewise::kernels?\(\)"
  "(vtable|typeinfo|typeinfo name) for tapewise::(Sink|StringSink|ListingError)"
  "tapewise::Sink::~Sink\(\)"
  "tapewise::StringSink::put\(unsigned char const\*, $size\)"
  "tapewise::(Decoder|Unlister)::\1\(tapewise::Sink&\)"
  "tapewise::Encoder::Encoder\(tapewise::Sink&, $size, $size\)"
  "tapewise::Lister::Lister\(tapewise::Sink&, int, int\)"
  # Each converter with a kernel by name; the encoder's leader and trailer are 64-bit.
  "tapewise::(Decoder|Unlister)::\1\(tapewise::Sink&, $view\)"
  "tapewise::Encoder::Encoder\(tapewise::Sink&, unsigned long( long)?, unsigned long( long)?, $view\)"
  "tapewise::Lister::Lister\(tapewise::Sink&, int, int, $view\)"
  "tapewise::$converter::counts\(\) const"
  "tapewise::$converter::\1\(tapewise::\1&&\)"
  "tapewise::$converter::~\1\(\)"
  "tapewise::$converter::operator=\(tapewise::\1&&\)"
  "tapewise::$converter::write\(unsigned char const\*, $size\)"
  "tapewise::$converter::close\(\)"
  "tapewise::Unlister::error\(\) const"
  "tapewise::ListingError::ListingError\($size, $size, $string const&\)"
  "tapewise::ListingError::~ListingError\(\)"
  "tapewise::ListingError::(line|column|reason)\(\) const"
  # program_tape.h
  "tapewise::instruction(\[abi:cxx11\])?\(unsigned int(, unsigned int)?\)"
  "tapewise::describe(\[abi:cxx11\])?\(tapewise::ProgramFault const&\)"
  "tapewise::describe\(tapewise::TapeKind\)"
  "tapewise::tape_kind\($view, bool\)"
  "tapewise::judge_tape(\[abi:cxx11\])?\($view, bool, $size\)"
  "tapewise::describe\(tapewise::Certainty\)"
  "tapewise::describe(\[abi:cxx11\])?\(tapewise::TapeJudgement const&\)"
  "tapewise::read_program\($view, unsigned int\)"
  "tapewise::punch_read_in(\[abi:cxx11\])?\(tapewise::ProgramMemory const&, unsigned int, $size, $size\)"
  "tapewise::punch_blocks(\[abi:cxx11\])?\($view, tapewise::ProgramMemory const&, unsigned int, $size, $size\)"
  "tapewise::mend_checksums(\[abi:cxx11\])?\($view\)"
  "tapewise::memory_lines(\[abi:cxx11\])?\(tapewise::ProgramMemory const&, tapewise::MemoryLines\)"
  "tapewise::ProgramMemory::ProgramMemory\(unsigned int\)"
  "tapewise::ProgramMemory::size\(\) const"
  "(vtable|typeinfo|typeinfo name) for tapewise::ProgramListener"
  "tapewise::ProgramListener::~ProgramListener\(\)"
  "tapewise::ProgramListener::part\(tapewise::ProgramPart const&\)"
  "tapewise::ProgramListener::fault\(tapewise::ProgramFault const&\)"
  "tapewise::ProgramListener::wants_words\(\) const"
  "tapewise::ProgramListener::word\(unsigned long, tapewise::WordRole, unsigned int, unsigned int\)"
  "tapewise::ProgramReader::ProgramReader\(tapewise::ProgramListener&, unsigned int\)"
  "tapewise::ProgramReader::ProgramReader\(tapewise::ProgramReader&&\)"
  "tapewise::ProgramReader::~ProgramReader\(\)"
  "tapewise::ProgramReader::operator=\(tapewise::ProgramReader&&\)"
  "tapewise::ProgramReader::write\(unsigned char const\*, $size\)"
  "tapewise::ProgramReader::(close\(\)|start\(\) const|known_start\(\) const|memory\(\) const|counts\(\) const)"
  "tapewise::program_frames\(unsigned char const\*, $size, unsigned int, unsigned char\*, unsigned char\*, unsigned char\*, unsigned int\*, unsigned int\*\)"
  "tapewise::program_frame_meaning_(id|label)\(int\)"
  # program_source.h
  "tapewise::memory_source(\[abi:cxx11\])?\(tapewise::ProgramMemory const&, std::optional<unsigned int>, $view\)"
  "tapewise::program_source(\[abi:cxx11\])?\($view, $view, unsigned int\)"
  "tapewise::ProgramSourceReader::ProgramSourceReader\(($view, unsigned int|tapewise::ProgramSourceReader&&)\)"
  "tapewise::ProgramSourceReader::~ProgramSourceReader\(\)"
  "tapewise::ProgramSourceReader::operator=\(tapewise::ProgramSourceReader&&\)"
  "tapewise::ProgramSourceReader::write\(unsigned char const\*, $size\)"
  "tapewise::ProgramSourceReader::(close\(\)|source(\[abi:cxx11\])?\(\) const|program_words\(\) const|start\(\) const|intact\(\) const)"
  # frame_reader.h
  "tapewise::(text|list)_meaning_(id|label)\(int\)"
  "tapewise::FrameReader::read\(unsigned char const\*, $size, unsigned char\*, unsigned char\*, unsigned char\*, unsigned int\*, unsigned char\*\)"
  "tapewise::FrameReader::skip\(unsigned char const\*, $size\)"
  "tapewise::text_title\(unsigned char const\*, $size\)"
  "tapewise::TextTapeReader::TextTapeReader\((tapewise::TextTapeReader&&)?\)"
  "tapewise::TextTapeReader::operator=\(tapewise::TextTapeReader&&\)"
  "tapewise::TextTapeReader::~TextTapeReader\(\)"
  "tapewise::TextTapeReader::write\(unsigned char const\*, $size\)"
  "tapewise::TextTapeReader::close\(\)"
  "tapewise::TextTapeReader::(counts|title|text_first_frame|has_closing_frame|closing_frame|intact)\(\) const"
  "tapewise::TextTapeReader::first_frames\(tapewise::TextMeaning\) const"
  # places.h, with the private constructor its makers call
  "tapewise::Places::(encode\(unsigned long( long)?, unsigned long( long)?, $view\)|decode\($view\)|list\(int, int, $view\)|unlist\($view\))"
  "tapewise::Places::Places\(std::unique_ptr<tapewise::Places::State, std::default_delete<tapewise::Places::State> >\)"
  "tapewise::Places::(Places|operator=)\(tapewise::Places( const&|&&)\)"
  "tapewise::Places::~Places\(\)"
  "tapewise::Places::read\(unsigned char const\*, $size, (unsigned long( long)?|double)\*\)"
  "tapewise::Places::skip\(unsigned char const\*, $size\)"
  "tapewise::Places::(offset|error)\(\) const"
  # octal.h
  "tapewise::octal(\[abi:cxx11\])?\(unsigned long, unsigned long\)"
  # assembler.h
  "tapewise::assemble\(std::vector<tapewise::AssemblySource, std::allocator<tapewise::AssemblySource> > const&(, tapewise::AssemblyOptions const&)?\)"
  "tapewise::assemble\($view, $view\)"
  "tapewise::AssemblyMessage::formatted(\[abi:cxx11\])?\(\) const"
  # loader_tape.h
  "tapewise::loader_(source|size|top_origin)\(\)"
  "tapewise::loader_origin\(tapewise::ProgramMemory const&\)"
  "tapewise::assemble_loader\(unsigned int\)"
  "tapewise::punch_loader_tape(\[abi:cxx11\])?\(tapewise::ProgramMemory const&, unsigned int, $size, $size\)"
  "tapewise::read_memory_listing\(std::vector<tapewise::AssemblySource, std::allocator<tapewise::AssemblySource> > const&\)"
  "tapewise::read_memory_listing\($view, $view\)"
  "(vtable|typeinfo|typeinfo name) for tapewise::LoaderCollision"
  "tapewise::LoaderCollision::~LoaderCollision\(\)"
  # tape_comparison.h
  "tapewise::compare_tapes\($view, $view, tapewise::ComparisonOptions const&\)"
  "tapewise::describe(\[abi:cxx11\])?\(tapewise::TapeComparison const&, $view, $view\)"
  "tapewise::unified_diff(\[abi:cxx11\])?\($view, $view, $size, bool&\)"
  # tape_merge.h
  "tapewise::merge_reads\($view const\*, $size\)"
  "tapewise::describe(\[abi:cxx11\])?\(tapewise::MergePlace const&\)"
  # sha256.h
  "tapewise::Sha256::(digest\(\)|write\(unsigned char const\*, $size\))"
  "tapewise::(hex_digest(\[abi:cxx11\])?\(std::array<unsigned char, 32ul?> const&\)|sha256_hex(\[abi:cxx11\])?\($view\))"
  # tape_report.h
  "tapewise::describe(\[abi:cxx11\])?\(tapewise::ProgramPart const&\)"
  "tapewise::load_command\(tapewise::LoadCommand\)"
  "tapewise::memory_sha256_form(\[abi:cxx11\])?\(tapewise::ProgramMemory const&\)"
  "(vtable|typeinfo|typeinfo name) for tapewise::TapeReportLines"
  "tapewise::TapeReportLines::~TapeReportLines\(\)"
  "tapewise::TapeReporter::TapeReporter\((tapewise::TapeReportOptions, tapewise::TapeReportLines\*|tapewise::TapeReporter&&)\)"
  "tapewise::TapeReporter::~TapeReporter\(\)"
  "tapewise::TapeReporter::operator=\(tapewise::TapeReporter&&\)"
  "tapewise::TapeReporter::(write\(unsigned char const\*, $size\)|close\(\)|report\(\) const)"
  "tapewise::report_tape\($view, tapewise::TapeReportOptions const&\)"
  "tapewise::tape_report_json(\[abi:cxx11\])?\(tapewise::TapeReport const&(, $view)?\)"
  "tapewise::tape_report_json\(tapewise::TapeReport const&, $view, tapewise::JsonPieces&\)"
  "(vtable|typeinfo|typeinfo name) for tapewise::JsonPieces"
  "tapewise::JsonPieces::~JsonPieces\(\)"
  "tapewise::(tape_error_json(\[abi:cxx11\])?\($view, $view\)|json_string(\[abi:cxx11\])?\($view\))"
)

symbols=$(nm -D --defined-only -C "$library" | cut -d' ' -f3- | sort -u)
[[ -n $symbols ]] || { echo "$library exports nothing"; exit 1; }

status=0
stray=$(grep -Evx -f <(printf '%s\n' "${api[@]}") <<<"$symbols" || true)
if [[ -n $stray ]]; then
  echo "$library exports what is not the public API:"
  sed 's/^/  /' <<<"$stray"
  status=1
fi
for name in "${api[@]}"; do
  grep -Eqx "$name" <<<"$symbols" || { echo "$library does not export: $name"; status=1; }
done
if ((status == 0)); then
  echo "$library: $(wc -l <<<"$symbols") symbols, all public API, in namespace tapewise"
fi
exit $status
