#include "sample_game.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "animation.h"
#include "animation_writer.h"
#include "canvas.h"
#include "palette_files.h"
#include "picture_writer.h"

namespace kavelo::demo {

const std::vector<std::string> kSampleArchiveNames = {
    "BIN/GraphicInfo_20.bin",           "BIN/Graphic_20.bin",           "BIN/AnimeInfo_4.bin",           "BIN/Anime_4.bin",
    "BIN/GraphicInfoEx_5.bin",          "BIN/GraphicEx_5.bin",          "BIN/animeinfoex_1.bin",         "BIN/ANIMEEX_1.bin",
    "BIN/GraphicInfoV3_19.bin",         "BIN/GraphicV3_18.bin",         "BIN/AnimeInfoV3_8.bin",         "BIN/AnimeV3_8.bin",
    "BIN/Puk2/GraphicInfo_PUK2_2.bin",  "BIN/Puk2/Graphic_PUK2_2.bin",  "BIN/Puk2/AnimeInfo_PUK2_4.bin", "BIN/Puk2/Anime_PUK2_4.bin",
};

const std::vector<std::string> kSamplePaletteNames = {"day.cgp", "dusk.cgp", "night.cgp"};

namespace {

// Hues of the sample palettes: grass, earth, stone, water, wood, leaf, roof,
// skin, cloth red, cloth blue, gold, snow, shadow, fire.
constexpr std::array<std::array<int, 3>, 14> kHues = {{
    {70, 150, 50}, {140, 100, 60}, {130, 130, 135}, {50, 100, 190}, {110, 70, 35}, {40, 120, 40}, {170, 60, 45},
    {230, 180, 140}, {190, 40, 40}, {50, 70, 170}, {220, 180, 50}, {235, 240, 250}, {40, 40, 55}, {250, 130, 30},
}};

enum Hue { kGrass, kEarth, kStone, kWater, kWood, kLeaf, kRoof, kSkin, kRed, kBlue, kGold, kSnow, kShadow, kFire };

std::vector<std::uint8_t> Tile(int hue, int seed) {
    Canvas c(64, 47);
    c.FillDiamond(0, 0, 64, 47, Shade(hue, 7));
    for (int i = 0; i < 24; ++i) {
        const int x = 16 + (i * 37 + seed * 11) % 32;
        const int y = 12 + (i * 23 + seed * 7) % 23;
        c.Set(x, y, Shade(hue, 4 + (i + seed) % 8));
    }
    return c.Pixels();
}

std::vector<std::uint8_t> Tree(int size) {
    Canvas c(16 + size * 8, 32 + size * 12);
    const int w = c.width(), h = c.height();
    c.FillRect(w / 2 - 3, h * 2 / 3, 6, h / 3, Shade(kWood, 6));
    c.FillEllipse(w / 2, h / 3, w / 2 - 1, h / 3, Shade(kLeaf, 6));
    c.FillEllipse(w / 2 - w / 6, h / 4, w / 6, h / 8, Shade(kLeaf, 11));
    return c.Pixels();
}

std::vector<std::uint8_t> House(int roofHue) {
    Canvas c(72, 64);
    c.FillRect(10, 28, 52, 34, Shade(kStone, 9));
    for (int y = 0; y < 26; ++y) c.FillRect(36 - y * 3 / 2 - 2, 4 + y, y * 3 + 4, 1, Shade(roofHue, 5 + y / 4));
    c.FillRect(30, 42, 12, 20, Shade(kWood, 4));
    c.FillRect(16, 34, 8, 8, Shade(kWater, 12));
    c.FillRect(48, 34, 8, 8, Shade(kWater, 12));
    return c.Pixels();
}

std::vector<std::uint8_t> Figure(int clothHue, int step) {
    Canvas c(32, 48);
    c.FillEllipse(16, 9, 6, 7, Shade(kSkin, 9));
    c.FillRect(10, 17, 12, 16, Shade(clothHue, 7));
    c.FillRect(6, 18 + step % 3, 4, 12, Shade(kSkin, 8));
    c.FillRect(22, 20 - step % 3, 4, 12, Shade(kSkin, 8));
    c.FillRect(11, 33, 4, 14 - step % 2 * 3, Shade(kShadow, 6));
    c.FillRect(17, 33, 4, 11 + step % 2 * 3, Shade(kShadow, 6));
    // Eyes and a sword in the right hand: the figure looks one way, so a
    // mirrored sequence shows it looking the other.
    c.Set(17, 8, Shade(kShadow, 2));
    c.Set(20, 8, Shade(kShadow, 2));
    c.Line(24, 31 - step % 3, 29, 14 - step % 3, Shade(kStone, 13));
    c.Line(22, 27 - step % 3, 27, 27 - step % 3, Shade(kGold, 9));
    return c.Pixels();
}

// Own palette bytes (blue, green, red): the day palette with its fixed
// colours, in which the shades of one hue are those of another. A picture
// drawn in the day palette's colours shows recoloured, as the game's
// pictures and characters with their own palettes do.
std::vector<std::uint8_t> RecolourPalette(int fromHue, int toHue, int alsoFromHue = -1) {
    const std::vector<std::uint8_t> day = MakePaletteFile(0);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < kFullPaletteSize; ++i) {
        std::uint32_t colour = 0;
        if (i < 16) {
            colour = kFixedColours[i];
        } else if (i >= 240) {
            colour = kFixedColours[i - 224];
        } else {
            std::size_t k = i - 16;
            const int hue = static_cast<int>(k / 16);
            if (hue == fromHue || hue == alsoFromHue) k = static_cast<std::size_t>(toHue) * 16 + k % 16;
            colour = PaletteEntry(day[3 * k], day[3 * k + 1], day[3 * k + 2]);
        }
        bytes.push_back(static_cast<std::uint8_t>(colour));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 8));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 16));
    }
    return bytes;
}

// The physical numbers of the four walking steps of the figure of one round.
using FigureSteps = std::array<std::int32_t, 4>;

// Pictures of one round of the sample, before the first map tile.
constexpr int kPicturesPerRound = 12;
// Map numbers of the tiles of the rounds added for SampleOptions::basePictures.
constexpr std::int32_t kLargeEditionMapNumbers = 10000;

// One picture of a round: where it goes in the round, its index record
// (number, data offset and length still to be set) and its data record.
struct RoundPicture {
    int slot;
    PictureInfo info;
    std::vector<std::uint8_t> record;
};

// The pictures of every round of one edition, which differ between rounds
// only in their numbers: drawn and coded once.
std::vector<RoundPicture> RoundPictures(int set) {
    std::vector<RoundPicture> pictures;
    // Map tiles: footprint 1 × 1, passable, map numbers that name the tile.
    for (int t = 0; t < 4; ++t) {
        PictureInfo info = MakeInfo(0, 64, 47, -32, -24, 1000 + set * 100 + t);
        info.footprintEast = 1;
        info.footprintSouth = 1;
        info.passable = 1;
        pictures.push_back({t, info, MakePictureRecord(1, Tile(t == 3 ? kWater : (t == 2 ? kStone : kGrass), t + set))});
    }
    // Objects: impassable, footprints by size.
    for (int s = 0; s < 3; ++s) {
        const auto pixels = Tree(s);
        const int w = 16 + s * 8, h = 32 + s * 12;
        PictureInfo info = MakeInfo(0, w, h, -w / 2, -h + 8, 2000 + s);
        info.footprintEast = static_cast<std::int8_t>(1 + s / 2);
        info.footprintSouth = static_cast<std::int8_t>(1 + s / 2);
        pictures.push_back({10 + s, info, MakePictureRecord(s == 0 ? 0 : 1, pixels)});
    }
    PictureInfo house = MakeInfo(0, 72, 64, -36, -52, 3000 + set);
    house.footprintEast = 3;
    house.footprintSouth = 2;
    // Newer editions carry their own palettes on some pictures.
    pictures.push_back({20, house,
                        set >= 2 ? MakePictureRecord(2, House(kRoof), RecolourPalette(kRoof, kBlue))
                                 : MakePictureRecord(1, House(kRoof))});
    // Characters: anchor at the feet.
    for (int step = 0; step < 4; ++step) {
        const auto pixels = Figure(set % 2 == 0 ? kRed : kBlue, step);
        PictureInfo info = MakeInfo(0, 32, 48, -16, -44, 0);
        const std::uint8_t version = set >= 2 ? static_cast<std::uint8_t>(3 + step * 80) : 1;
        pictures.push_back({30 + step, info,
                            set >= 2 ? MakePictureRecord(version, pixels,
                                                         step == 0 ? RecolourPalette(kRed, kGold) : std::vector<std::uint8_t>{})
                                     : MakePictureRecord(version, pixels)});
    }
    return pictures;
}

// Adds the pictures of one edition; returns the figure steps of every round.
std::vector<FigureSteps> AddPictures(PictureArchiveWriter& writer, int set, const SampleOptions& options) {
    std::vector<FigureSteps> figures;
    const int extra = set == 0 && options.basePictures > options.scale * kPicturesPerRound
                          ? (options.basePictures - options.scale * kPicturesPerRound + kPicturesPerRound - 1) /
                                kPicturesPerRound
                          : 0;
    const int rounds = options.scale + extra;
    const std::vector<RoundPicture> pictures = RoundPictures(set);
    const std::vector<std::uint8_t> redrawn = MakePictureRecord(1, Tile(kFire, 3));
    const int every = options.redrawnTiles > 0 ? std::max(1, extra / options.redrawnTiles) : 0;
    int redrawnSoFar = 0;
    for (int round = 0; round < rounds; ++round) {
        const int base = round * 100;
        FigureSteps steps{};
        for (const RoundPicture& picture : pictures) {
            PictureInfo info = picture.info;
            info.number = base + picture.slot;
            if (round >= options.scale && picture.slot < 4)
                info.mapNumber = kLargeEditionMapNumbers + (round - options.scale) * 4 + picture.slot;
            const bool redraw = every > 0 && round >= options.scale && picture.slot == 0 &&
                                (round - options.scale) % every == 0 && redrawnSoFar < options.redrawnTiles;
            if (redraw) ++redrawnSoFar;
            const std::int32_t physical = writer.Add(info, redraw ? redrawn : picture.record);
            if (picture.slot >= 30) steps[static_cast<std::size_t>(picture.slot - 30)] = physical;
        }
        figures.push_back(steps);
    }
    // A damaged record: an invalid command after a few good ones.
    {
        std::vector<std::uint8_t> stream = {0x03, 0x10, 0x11, 0x12, 0x35, 0x00};
        writer.Add(MakeInfo(9000, 8, 8), MakeRecordFromStream(1, stream));
    }
    // A record whose data lies past the end of the data file.
    {
        PictureInfo info = MakeInfo(9001, 8, 8);
        info.dataOffset = 0x7FFFFF00u;
        info.dataLength = 80;
        writer.AddIndexOnly(info);
    }
    return figures;
}

// Animations per edition and scale step.
constexpr int kAnimationsPerRound = 4;

// The number stored in an animation's index record. In V3 and Puk2 every
// other animation has a hidden palette, which its number (upper 16 bits 1)
// finds among the V3 pictures.
bool HasHiddenPalette(int set, int k) { return set >= 2 && k % 2 == 0; }

std::int32_t AnimationNumber(int set, int k) {
    return HasHiddenPalette(set, k) ? 0x10000 + set * 4096 + k : 100000 + set * 10000 + k;
}

int AnimationTotal(const SampleOptions& options) { return kAnimationsPerRound * options.scale; }

// The V3 pictures from physical number 3840 on: the hidden-palette
// candidates of the V3 and Puk2 animations. The records before them that the
// sample does not use all share one small data record.
void AddHiddenPaletteCandidates(PictureArchiveWriter& writer, const SampleOptions& options) {
    if (writer.count() < kHiddenPaletteFirstRecord) {
        Canvas filler(8, 8);
        filler.FillRect(0, 0, 8, 8, Shade(kStone, 8));
        PictureInfo shared = MakeInfo(0, 8, 8, -4, -4);
        const std::int32_t first = writer.Add(shared, MakePictureRecord(1, filler.Pixels()));
        const std::vector<std::uint8_t>& index = writer.index();
        std::memcpy(&shared, index.data() + static_cast<std::size_t>(first) * kIndexRecordSize, sizeof shared);
        while (writer.count() < kHiddenPaletteFirstRecord) {
            shared.number = writer.count();
            writer.AddIndexOnly(shared);
        }
    }
    Canvas dot(4, 4);
    dot.FillRect(0, 0, 4, 4, Shade(kGold, 8));
    const int total = AnimationTotal(options);
    constexpr std::array<int, 6> kTints = {kLeaf, kWater, kGold, kFire, kSnow, kWood};
    int tint = 0;
    for (int set = 2; set < 4; ++set) {
        for (int k = 0; k < total; ++k) {
            if (!HasHiddenPalette(set, k)) continue;
            const std::int32_t number = AnimationNumber(set, k);
            const int hue = kTints[static_cast<std::size_t>(tint++) % kTints.size()];
            writer.Add(MakeInfo(number, 4, 4, -2, -2, number), MakePictureRecord(3, dot.Pixels(), RecolourPalette(kRed, hue, kBlue)));
        }
    }
    // A later candidate with the map number of the first: never used, the
    // first one wins.
    const std::int32_t first = AnimationNumber(2, 0);
    writer.Add(MakeInfo(first, 4, 4, -2, -2, first), MakePictureRecord(3, dot.Pixels(), RecolourPalette(kRed, kShadow, kBlue)));
}

// Stand, walk and attack in eight directions, with frames that repeat
// pictures so that runs are shorter than the frame count. V3 and Puk2 show
// directions 5 to 7 as mirrors of 3 to 1.
std::vector<SequenceSpec> SampleSequences(int set, const FigureSteps& steps) {
    struct ActionPlan {
        std::int16_t action;
        std::int32_t cycle;
        std::vector<int> frames;  // steps of the figure
    };
    const std::array<ActionPlan, 3> plans = {{
        {0, 1600, {0, 0, 0, 0, 0, 0, 1, 1}},  // stand: two runs
        {1, 800, {0, 0, 1, 1, 2, 2, 3, 3}},   // walk: four runs
        {5, 640, {0, 1, 1, 1, 2, 3, 3, 0}},   // attack: step 0 in two separate runs
    }};
    std::vector<SequenceSpec> sequences;
    for (std::int16_t direction = 0; direction < 8; ++direction) {
        const bool mirrored = set >= 2 && direction >= 5;
        const int facing = mirrored ? 8 - direction : direction;
        for (const ActionPlan& plan : plans) {
            SequenceSpec sequence;
            sequence.direction = direction;
            sequence.action = plan.action;
            sequence.cycle = plan.cycle;
            for (const int frame : plan.frames)
                sequence.pictures.push_back(steps[static_cast<std::size_t>((frame + facing) % 4)]);
            // Bit 0 mirrors; the other bits mean nothing to the viewer.
            sequence.flags = mirrored ? kMirroredFlag : (set >= 2 && direction == 4 ? 0x0002 : 0);
            sequences.push_back(std::move(sequence));
        }
    }
    return sequences;
}

void WriteAnimations(const std::filesystem::path& root, int set, const std::vector<FigureSteps>& figures,
                     const SampleOptions& options) {
    const auto dataSet = static_cast<DataSet>(set);
    AnimationArchiveWriter writer(SequenceHeaderSize(dataSet));
    // Records the viewer never offers: they point at nothing.
    for (std::int32_t i = 0; i < RecordBase(dataSet); ++i) writer.AddIndexOnly(i, 0, 0);
    const int total = AnimationTotal(options);
    for (int k = 0; k < total; ++k)
        writer.Add(AnimationNumber(set, k), SampleSequences(set, figures[static_cast<std::size_t>(k) % figures.size()]));
    writer.Save(root / kSampleArchiveNames[static_cast<std::size_t>(4 * set + 2)],
                root / kSampleArchiveNames[static_cast<std::size_t>(4 * set + 3)]);
}

}  // namespace

std::vector<std::uint8_t> MakePaletteFile(int variant) {
    std::vector<std::uint8_t> bytes;
    for (int hue = 0; hue < 14; ++hue) {
        for (int shade = 0; shade < 16; ++shade) {
            std::array<int, 3> rgb;
            for (int k = 0; k < 3; ++k) {
                int value = kHues[static_cast<std::size_t>(hue)][static_cast<std::size_t>(k)] * (6 + shade) / 14;
                if (variant == 1) value = k == 0 ? value * 5 / 4 : (k == 2 ? value * 3 / 4 : value);  // dusk
                if (variant == 2) value = k == 2 ? value * 3 / 4 : value / 2;                         // night
                rgb[static_cast<std::size_t>(k)] = value > 255 ? 255 : value;
            }
            bytes.push_back(static_cast<std::uint8_t>(rgb[2]));
            bytes.push_back(static_cast<std::uint8_t>(rgb[1]));
            bytes.push_back(static_cast<std::uint8_t>(rgb[0]));
        }
    }
    return bytes;
}

void WriteSampleGame(const std::filesystem::path& root, const SampleOptions& options) {
    for (int set = 0; set < 4; ++set) {
        PictureArchiveWriter pictures;
        const auto figures = AddPictures(pictures, set, options);
        if (set == static_cast<int>(DataSet::V3)) AddHiddenPaletteCandidates(pictures, options);
        pictures.Save(root / kSampleArchiveNames[static_cast<std::size_t>(4 * set)],
                      root / kSampleArchiveNames[static_cast<std::size_t>(4 * set + 1)]);
        WriteAnimations(root, set, figures, options);
    }
    for (std::size_t i = 0; i < kSamplePaletteNames.size(); ++i)
        WriteFile(root / "BIN" / "PAL" / kSamplePaletteNames[i], MakePaletteFile(static_cast<int>(i)));
}

}  // namespace kavelo::demo
