// How host file names look to DOS: upper-case 8.3 names, stable aliases for
// the names that do not fit, and the wildcard match of directory searches.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lmr {

// Drops the padding DOS ignores: spaces before a full stop and at the end
// ("CAT     .BMP" -> "CAT.BMP", "..      " -> "..").
std::string StripPadding(std::string_view component);

// True for a character DOS allows in a file name (either case).
bool IsDosNameChar(char c);

// What DOS could show of a host name part, at most `maxLength` long:
// spaces and full stops drop out, a UTF-8 character or a character DOS
// refuses becomes "_", the rest is upper-cased.
std::string DosNamePart(std::string_view part, size_t maxLength);

// BASE~N.EXT (BASE cut to leave room for "~N"; no full stop without an
// extension) with the lowest N whose name `taken` does not refuse.
std::string NumberedDosName(std::string_view base, std::string_view extension,
                            const std::function<bool(const std::string&)>& taken);

// True when a host name can be shown as it is, upper-cased, in 8.3 form.
bool FitsDos83(std::string_view hostName);

// The 8.3 name DOS makes of a typed name: upper case, the name cut to 8 and
// the extension to 3 characters. False for a name DOS refuses: wildcards, a
// second full stop, characters DOS does not allow, an empty name part.
bool DosNameFromTyped(std::string_view typed, std::string& dosName);

// What one directory has shown in this run: for each host name, the name
// it was shown under, kept after the host name has gone.
using ShownNames = std::map<std::string, std::string>;

// The names one directory shows, for its visible host names given in
// sorted order; `shown` holds what the directory showed before and learns
// the new names. A host name keeps the name it was shown under. Of the
// host names new to `shown`, in that order: one that fits shows its
// upper-case form unless a listed name shows that already (of names that
// differ only in case, the one seen first keeps the plain form); every
// other one gets NAME~N.EXT with the lowest N whose name is neither shown
// now nor held for a host name that has gone. So an alias stays with its
// file for the run and goes to no other file; only a host name spelt so
// takes over the name of one that has gone.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& sortedHostNames,
                                        ShownNames& shown);

bool HasWildcards(std::string_view pattern);

// A search pattern in the blank-padded 11-character form DOS compares
// ("*.BMP" -> "????????BMP", "*" -> "????????   "). False for a pattern DOS
// refuses.
bool PatternToFcb(std::string_view pattern, char fcb[11]);

// The same form of a shown name ("CAT.BMP", "README", "." or "..").
void NameToFcb(std::string_view dosName, char fcb[11]);

bool FcbMatches(const char pattern[11], const char name[11]);

}  // namespace lmr
