#pragma once

#include <atomic>

#include "archive_table.h"
#include "comparison.h"
#include "data_set.h"
#include "fingerprint.h"
#include "palette.h"

namespace kavelo {

// One installation's edition as a folder comparison reads it.
struct FolderEdition {
    const ArchiveTable& table;
    const Palette& global;  // colours its pictures without a palette of their own
};

class SnapshotEdition;

struct FolderComparisonOptions {
    int jobs = 1;
    PictureKeep keep = nullptr;           // which differences to keep; all without
    const std::atomic<bool>* stop = nullptr;  // once set, the result is incomplete: throw it away
};

// Compares one edition of two installations as CompareEditions compares
// their fingerprints, without fingerprinting what is alike: a picture whose
// index fields and data record are byte for byte the same on both sides
// (and coloured by the same global palette) is the same and is not decoded;
// only the others are. A changed or added picture's sameAs is the first
// older picture whose data record is byte for byte its own. Animations are
// compared frame by frame, a frame's picture by its look.
EditionComparison CompareFolders(const FolderEdition& before, const FolderEdition& after, DataSet set,
                                 const FolderComparisonOptions& options = {});

// Compares an edition of a snapshot, the older side, with one of an
// installation as CompareEditions compares their fingerprints, in the same
// way: a picture whose index fields and data record's digest are the
// snapshot's (and coloured by the same global palette) is the same and is
// not decoded. sameAs is the first older picture of the same look.
EditionComparison CompareSnapshotWithFolder(const SnapshotEdition& before, const FolderEdition& after, DataSet set,
                                            const FolderComparisonOptions& options = {});

}  // namespace kavelo
