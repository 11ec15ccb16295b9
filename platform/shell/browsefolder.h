// The controls of the folder browse box (SHBrowseForFolder), by id, for
// the shell module and its tests. Internal to platform/shell.
#pragma once

namespace bfwin::browse {

constexpr int kTree = 0x3741;
constexpr int kTitle = 0x3742;
constexpr int kEdit = 0x3744;
constexpr int kEditLabel = 0x3745;

}  // namespace bfwin::browse
