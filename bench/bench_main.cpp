/*
 * Runs the registered benchmarks and gives their results to a reporter set up with two tables, one
 * of measured values and one of ratios. The benchmarks register themselves in their own source
 * files, compare_bench.cpp among them, and leave their numbers in named counters. A table row
 * points to a number by benchmark name and counter name, so plain strings tie the two sides
 * together and the compiler can't notice a mismatch. Whoever renames a counter or a benchmark has
 * to change its rows here as well.
 */
#include <benchmark/benchmark.h>

#include "child_process.h"
#include "ratio_reporter.h"

// The order of the steps matters: the launcher is forked before the library or the tables allocate
// anything, the library takes its own flags out of argv before the rest is checked, and the
// reporter has to outlive the run that uses it. If the launcher can't be started, main goes on
// regardless; a benchmark that needs a child process then gets an exception from RunChild.
int main(int argc, char** argv) {
    // First, while the process is small: see child_process.h.
    kavelo::bench::StartLauncher();
    // Takes the --benchmark_... flags it knows out of argv and lowers argc to match, which is why
    // both are passed by pointer. What remains after the program name is unknown to the library.
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program here with status 1, before a benchmark has spent minutes
    // writing its installation. Returning also closes the request pipe, so the launcher started
    // above ends too.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using kavelo::bench::RatioReporter;
    // Decimal, not 1 << 20: a counter of 2.5e9 bytes a second is 2500 MB/s. The Mpixel/s rows use
    // the same scale, as they too count in millions.
    constexpr double kMB = 1e6;
    // Stands on the 500-item and the 5000-item rows alike, so an export whose memory grows with
    // the number of items shows up as a miss in the larger run even if the smaller one passes. In
    // MiB, like the counter it is held against.
    constexpr double kMaxPeakMiB = 64;
    // Shared by the four list rows, table, CSV and both --where forms: filtering gets no extra
    // time over plain listing. The row for reading the index file has no limit, being there for
    // comparison.
    constexpr double kMaxListMs = 300;
    // A row of the first table is label, benchmark, counter, unit, scale and upper limit; the
    // scale is 1e3 for bytes shown as kB, and 1 has to be written out where a limit follows. A row
    // of the second is label, benchmark, counter and the least ratio wanted. Higher is better
    // there, so a time allowance is inverted: if reading both installations takes 100 ms, 1 / 1.5
    // allows the folder compare 150 ms and 1 / 0.8 allows the snapshot compare 80 ms. Rows without
    // a last number are for information. A suffix such as /500 is the benchmark's argument.
    RatioReporter reporter(
        {
            {"ReadPicture, every picture of the sample", "BM_ReadPictureAll", "read_rate", "MB/s", kMB},
            {"memcpy of the same output", "BM_ReadPictureAll", "memcpy_rate", "MB/s", kMB},
            {"DecodePicture, typical sprite 64 × 96", "BM_DecodeSprite", "decode_rate", "MB/s", kMB},
            {"memcpy of the same output", "BM_DecodeSprite", "memcpy_rate", "MB/s", kMB},
            {"DecodePicture, large runs 640 × 480", "BM_DecodeLargeRuns", "decode_rate", "MB/s", kMB},
            {"memcpy of the same output", "BM_DecodeLargeRuns", "memcpy_rate", "MB/s", kMB},
            {"DecodePicture, raw record 640 × 480", "BM_DecodeRaw", "decode_rate", "MB/s", kMB},
            {"memcpy of the same output", "BM_DecodeRaw", "memcpy_rate", "MB/s", kMB},
            {"EncodeLzw, sprite 64 × 96", "BM_LzwSprite", "EncodeLzw_rate", "Mpixel/s", kMB},
            {"giflib, sprite 64 × 96", "BM_LzwSprite", "giflib_rate", "Mpixel/s", kMB},
            {"EncodeLzw, picture 640 × 480", "BM_LzwPicture", "EncodeLzw_rate", "Mpixel/s", kMB},
            {"giflib, picture 640 × 480", "BM_LzwPicture", "giflib_rate", "Mpixel/s", kMB},
            {"EncodeLzw, noise 640 × 480", "BM_LzwNoise", "EncodeLzw_rate", "Mpixel/s", kMB},
            {"giflib, noise 640 × 480", "BM_LzwNoise", "giflib_rate", "Mpixel/s", kMB},
            {"export-pictures BMP, --jobs 1", "BM_ExportPicturesBmp", "jobs1_rate", "items/s"},
            {"export-pictures BMP, --jobs 2", "BM_ExportPicturesBmp", "jobs2_rate", "items/s"},
            {"plain fwrite of the same BMP files", "BM_ExportPicturesBmp", "fwrite_rate", "items/s"},
            {"plain fwrite of the same BMP files, two threads", "BM_ExportPicturesBmp", "fwrite2_rate", "items/s"},
            {"export-pictures GIF, --jobs 1", "BM_ExportPicturesGif", "jobs1_rate", "items/s"},
            {"export-pictures GIF, --jobs 2", "BM_ExportPicturesGif", "jobs2_rate", "items/s"},
            {"plain fwrite of the same GIF files", "BM_ExportPicturesGif", "fwrite_rate", "items/s"},
            {"plain fwrite of the same GIF files, two threads", "BM_ExportPicturesGif", "fwrite2_rate", "items/s"},
            {"export-animations GIF, --jobs 1", "BM_ExportAnimationsGif", "jobs1_rate", "items/s"},
            {"export-animations GIF, --jobs 2", "BM_ExportAnimationsGif", "jobs2_rate", "items/s"},
            {"plain fwrite of the same animated GIFs", "BM_ExportAnimationsGif", "fwrite_rate", "items/s"},
            {"plain fwrite of the same animated GIFs, two threads", "BM_ExportAnimationsGif", "fwrite2_rate",
             "items/s"},
            {"PNG pictures of the sample, EncodePng", "BM_PngPictures", "EncodePng_rate", "Mpixel/s", kMB},
            {"PNG pictures of the sample, libpng (default settings)", "BM_PngPictures", "libpng_rate", "Mpixel/s",
             kMB},
            {"PNG pictures of the sample, EncodePng total size", "BM_PngPictures", "EncodePng_bytes", "kB", 1e3},
            {"PNG pictures of the sample, libpng total size", "BM_PngPictures", "libpng_bytes", "kB", 1e3},
            {"export-pictures PNG, whole edition, --jobs 1", "BM_ExportPicturesPngWhole", "export_rate", "items/s"},
            {"cp -r of the same PNG files", "BM_ExportPicturesPngWhole", "cp_rate", "items/s"},
            {"sample animations as GIF, total size", "BM_ApngAgainstGifSize", "gif_bytes", "kB", 1e3},
            {"sample animations as APNG, total size", "BM_ApngAgainstGifSize", "apng_bytes", "kB", 1e3},
            {"APNG size / GIF size, mean over the sample animations", "BM_ApngAgainstGifSize", "apng_vs_gif_size", "",
             1, 1.0},
            {"kavelo-cli list, 100 000 pictures, table", "BM_ListLargeEdition", "list_ms", "ms", 1, kMaxListMs},
            {"kavelo-cli list, 100 000 pictures, CSV", "BM_ListLargeEdition", "csv_ms", "ms", 1, kMaxListMs},
            {"kavelo-cli list --where mapNumber=12000 (1 match)", "BM_ListLargeEdition", "where_one_ms", "ms", 1,
             kMaxListMs},
            {"kavelo-cli list --where keeping about half", "BM_ListLargeEdition", "where_half_ms", "ms", 1, kMaxListMs},
            {"reading the 4 MB index file once", "BM_ListLargeEdition", "read_index_ms", "ms"},
            {"kavelo-cli compare, two folders of 100 000 pictures", "BM_CompareLargeInstallations", "folders_ms", "ms"},
            {"kavelo-cli compare, snapshot against folder", "BM_CompareLargeInstallations", "snapshot_ms", "ms"},
            {"reading both installations' archive files once", "BM_CompareLargeInstallations", "read_both_ms", "ms"},
            {"snapshot size per picture", "BM_CompareLargeInstallations", "snapshot_bytes_per_picture", "bytes"},
            {"peak memory of kavelo-cli compare, 10 000 pictures", "BM_ComparePeakMemory", "small_MiB", "MiB"},
            {"peak memory of kavelo-cli compare, 100 000 pictures", "BM_ComparePeakMemory", "large_MiB", "MiB"},
            {"peak memory of kavelo-cli compare per picture", "BM_ComparePeakMemory", "bytes_per_picture", "bytes"},
            {"peak memory of kavelo-cli export-pictures BMP, 500 items", "BM_PeakPicturesBmp/500", "peak_MiB", "MiB",
             1, kMaxPeakMiB},
            {"peak memory of kavelo-cli export-pictures BMP, 5000 items", "BM_PeakPicturesBmp/5000", "peak_MiB", "MiB",
             1, kMaxPeakMiB},
            {"peak memory of kavelo-cli export-pictures GIF, 500 items", "BM_PeakPicturesGif/500", "peak_MiB", "MiB",
             1, kMaxPeakMiB},
            {"peak memory of kavelo-cli export-pictures GIF, 5000 items", "BM_PeakPicturesGif/5000", "peak_MiB", "MiB",
             1, kMaxPeakMiB},
            {"peak memory of kavelo-cli export-animations GIF, 500 items", "BM_PeakAnimationsGif/500", "peak_MiB",
             "MiB", 1, kMaxPeakMiB},
            {"peak memory of kavelo-cli export-animations GIF, 5000 items", "BM_PeakAnimationsGif/5000", "peak_MiB",
             "MiB", 1, kMaxPeakMiB},
        },
        {
            {"ReadPicture vs memcpy", "BM_ReadPictureAll", "read_vs_memcpy"},
            {"DecodePicture vs memcpy, typical sprite", "BM_DecodeSprite", "decode_vs_memcpy", 0.25},
            {"DecodePicture vs memcpy, large runs", "BM_DecodeLargeRuns", "decode_vs_memcpy", 0.5},
            {"DecodePicture vs memcpy, raw record", "BM_DecodeRaw", "decode_vs_memcpy"},
            {"EncodeLzw vs giflib, sprite", "BM_LzwSprite", "EncodeLzw_vs_giflib", 2.0},
            {"EncodeLzw vs giflib, 640 × 480 picture", "BM_LzwPicture", "EncodeLzw_vs_giflib", 2.0},
            {"EncodeLzw vs giflib, noise", "BM_LzwNoise", "EncodeLzw_vs_giflib", 1.0},
            // Within 1.3 times the plain-write time is a speed ratio of 1 / 1.3,
            // within twice one of 0.5.
            {"export-pictures BMP (--jobs 1) vs plain fwrite", "BM_ExportPicturesBmp", "jobs1_vs_fwrite", 1 / 1.3},
            {"export-pictures GIF (--jobs 1) vs plain fwrite", "BM_ExportPicturesGif", "jobs1_vs_fwrite", 0.5},
            {"export-animations GIF (--jobs 1) vs plain fwrite", "BM_ExportAnimationsGif", "jobs1_vs_fwrite", 0.5},
            {"EncodePng vs libpng (default settings), sample pictures", "BM_PngPictures", "EncodePng_vs_libpng", 2.0},
            {"PNG total size, libpng vs EncodePng (above 1: ours smaller)", "BM_PngPictures", "libpng_size_vs_ours",
             1.0},
            // At most 1.5 times the time of cp -r is a speed ratio of 1 / 1.5.
            {"export-pictures PNG, whole edition (--jobs 1) vs cp -r", "BM_ExportPicturesPngWhole", "export_vs_cp",
             1 / 1.5},
            {"export-pictures BMP, --jobs 2 vs --jobs 1", "BM_ExportPicturesBmp", "jobs2_vs_jobs1", 1.6},
            {"export-pictures GIF, --jobs 2 vs --jobs 1", "BM_ExportPicturesGif", "jobs2_vs_jobs1", 1.6},
            {"export-animations GIF, --jobs 2 vs --jobs 1", "BM_ExportAnimationsGif", "jobs2_vs_jobs1", 1.6},
            {"list vs reading the index once", "BM_ListLargeEdition", "list_vs_read_index"},
            {"compare of two folders vs reading both installations once", "BM_CompareLargeInstallations",
             "folders_vs_read_both", 1 / 1.5},
            {"compare against a snapshot vs reading both installations once", "BM_CompareLargeInstallations",
             "snapshot_vs_read_both", 1 / 0.8},
            {"snapshot vs BMP export of the whole installation", "BM_SnapshotAgainstBmpExport", "snapshot_vs_bmp", 1.0},
            {"list --where mapNumber=12000 vs reading the index once", "BM_ListLargeEdition", "where_one_vs_read_index"},
            {"list --where (half) vs reading the index once", "BM_ListLargeEdition", "where_half_vs_read_index"},
            // What this machine allowed during the run: CPU work, and file
            // writing, on two threads against one.
            {"machine: CPU work on two threads vs one", "BM_TwoCores", "two_vs_one"},
            {"machine: plain fwrite on two threads vs one (BMP files)", "BM_ExportPicturesBmp", "fwrite2_vs_fwrite"},
            {"machine: plain fwrite on two threads vs one (GIF files)", "BM_ExportPicturesGif", "fwrite2_vs_fwrite"},
        });
    // Runs the benchmarks that --benchmark_filter selects, or all of them without it, with this
    // reporter in place of the library's console output. Installations held in function-local
    // statics, as in compare_bench.cpp, are written when a benchmark first asks for them, so a
    // narrow filter also saves that setup.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Returning normally lets the destructors of those statics remove their temporary folders;
    // leaving through _Exit or abort would keep them on disk. The status isn't taken from the
    // reporter, so 0 doesn't tell whether the limits were met.
    return 0;
}
