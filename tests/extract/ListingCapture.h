// A stand-in for the main window's side of a listing: a sink that keeps the record,
// the name list, the panel's texts, the bar's steps and how the listing ended.
#pragma once

#include <afx.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchiveEntrySet.h"

namespace listingtest {

// How a listing ended, in the order the sink was told.
enum ListingEnd : UINT { kListed = 1, kUnlistable = 2 };

struct ListingCapture : IArchiveListSink {
  ArchiveEntrySet set;
  CStringList names;
  CString methods, version, note;
  std::string path;  // Windows path of the archive; empty: none shown
  std::vector<std::pair<UINT, WPARAM>> messages;  // kListed or kUnlistable with its reason
  std::vector<int> barPositions;  // what the information panel's bar was set to, in order

  explicit ListingCapture(ArchiveKind nKind) : m_nKind(nKind) { set.listKind = nKind; }
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  IArchiveListSink& Sink() { return *this; }

  std::vector<std::string> Names() const {
    std::vector<std::string> result;
    for (POSITION pos = names.GetHeadPosition(); pos;) result.emplace_back(names.GetNext(pos));
    return result;
  }

  CString ArchivePath() const override { return path.c_str(); }
  ArchiveKind Kind() const override { return m_nKind; }
  void Progress(int nPercent) override { barPositions.push_back(nPercent); }
  void Listed(std::unique_ptr<ArchiveListing> pListing) override {
    set = std::move(pListing->entries);
    while (!pListing->names.IsEmpty()) names.AddTail(pListing->names.RemoveHead());
    if (!pListing->strMethods.IsEmpty()) methods = pListing->strMethods;
    if (!pListing->strVersion.IsEmpty()) version = pListing->strVersion;
    if (!pListing->strNote.IsEmpty()) note = pListing->strNote;
    messages.emplace_back(kListed, 0);
  }
  void Unlistable(int nReason, LONGLONG nUnpackedTotal, LONGLONG nPackedTotal) override {
    set.unpackedTotal = nUnpackedTotal;
    set.packedTotal = nPackedTotal;
    messages.emplace_back(kUnlistable, nReason);
  }

private:
  const ArchiveKind m_nKind;
};

}  // namespace listingtest
