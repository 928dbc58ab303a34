#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "comparison.h"
#include "comparison_side.h"
#include "data_set.h"
#include "installation.h"
#include "palette.h"

namespace kavelo::viewer {

// A finished comparison of an edition of the open installation (the newer
// side) with another game folder or a snapshot (the older side). Never
// changed once made; the pages share it, and the side it holds reads the
// old version of a changed picture.
struct WindowComparison {
    InstallationPtr installation;  // the opening it was made of
    DataSet set = DataSet::Base;
    std::string other;             // the other side as the user chose it
    std::shared_ptr<const ComparisonSide> side;
    EditionComparison result;

    bool snapshot() const { return side != nullptr && side->IsSnapshot(); }
    // True when it was made of this opening's edition.
    bool Covers(const InstallationPtr& opening, int edition) const {
        return opening == installation && edition == static_cast<int>(set);
    }
};
using ComparisonPtr = std::shared_ptr<const WindowComparison>;

// What a comparison is made of: the edition of an opening, compared with
// the side at other, its pictures without their own palette coloured by
// global (whose file name the other folder is asked for first).
struct ComparisonJob {
    InstallationPtr installation;
    DataSet set = DataSet::Base;
    std::string other;
    std::shared_ptr<const Palette> global;
    std::string paletteName;
    int jobs = 1;
    std::uint64_t generation = 0;  // tells a result still wanted from a stale one
};

struct ComparisonOutcome {
    std::uint64_t generation = 0;
    ComparisonPtr comparison;  // null on a failure or a stop
    // Why it failed (a CompareError or an ArchiveError), to be said again
    // in another language; see FailureText.
    std::exception_ptr failure;
    bool stopped = false;
};

// Makes a comparison on any thread: opens the other side (only reading
// it), fingerprints both editions and compares them. Every failure (an
// unreadable folder, a damaged snapshot, an edition the other side lacks)
// comes back as an error text; stop ends it early with nothing.
ComparisonOutcome RunComparison(const ComparisonJob& job, const std::atomic<bool>* stop = nullptr);

// The line that tells what is compared: while it is made, when made (with
// the counts of each kind of difference), and when it failed.
std::string ComparingText(const std::string& other);
std::string ComparisonText(const WindowComparison& comparison);
std::string ComparisonFailedText(const std::string& other, const std::exception_ptr& failure);
// The text of a failure in the window's language of now.
std::string FailureText(const std::exception_ptr& failure);

}  // namespace kavelo::viewer
