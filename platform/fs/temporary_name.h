#pragma once
// The name of the temporary file that a replacement writes beside its
// output: NAME.<process>-<n>.partial beside NAME. Two writers never share
// one, and no data file ends so (they all end in ".dat"). The replaced file
// writes such names, the seam leaves them out of a folder's names, and the
// journal puts back in place only a name's own temporary file: all three
// hold to the one form kept here, below each of them.
#include <string>
#include <string_view>

namespace volq {

// The temporary file's name of a replacement of `name` by process `process`,
// its `serial`-th: "RA20180101.dat.41-0.partial".
std::string TemporaryNameOf(std::string_view name, int process, unsigned serial);

// True for the name of a temporary file of a replacement: such a file is
// never a data file, even when a killed run left it behind.
bool IsTemporaryName(std::string_view file_name);

// True when file_name is the name of a temporary file of a replacement of
// `name` (NAME.<process>-<n>.partial, NAME in any case).
bool IsTemporaryOf(std::string_view file_name, std::string_view name);

}  // namespace volq
