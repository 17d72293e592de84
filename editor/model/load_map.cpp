// "Load Map": a map file into the model, its textures into the texture folder.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/model/grid_rows.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"

namespace {

void PrintHeaderLines(const MapHeader& h) {
  text_print("V souboru je:" + number_text_i32(h.TextureCount) + " textur");
  text_print("V souboru je:" + number_text_i32(h.CellCount) + " vrcholu");
  text_print("Zacatek dat textur: " + number_text_i32(h.TextureDataOffset) + " ");
  text_print("Zacatek dat vrcholu: " + number_text_i32(h.GridDataOffset) + " ");
  frame_display();
}

const char* const kTextureFolder = "TEXTURES\\";

// The texture folder, opened once for the whole load and held: every look, compare and create
// is made in the folder opened, so the name "TEXTURES" given meanwhile to a link to another
// folder changes nothing there. What the load knows of its entries comes from one listing,
// joined by the files the load makes; where the folder cannot be listed, each name is asked
// for by itself. An entry made by another program meanwhile shows where the exclusive create
// finds its name taken; one made in other letter case is not seen, and can only stand beside a
// texture, never be replaced by it.
HeldFolder HoldTextureFolder() {
  HeldFolder f;
  // A folder that cannot be made is reported once, not again for every texture.
  if (folder_hold("TEXTURES", f, HOLD_MADE)) held_list(f);
  return f;
}

using ContentKey = std::pair<int64_t, uint64_t>;  // length, digest

ContentKey KeyOf(const std::vector<uint8_t>& bytes) {
  return {static_cast<int64_t>(bytes.size()), bytes_digest(bytes.data(), bytes.size())};
}

// One entry of the folder under a numbered name, as it is spelt there: a name may stand
// several times in other letter case, each entry with its own bytes.
struct ChainFile {
  float number = 0;
  std::string entry;
};

// What one load has learnt of the entries under one texture name and its numbered names
// (letter case aside). A map may repeat a name any number of times with other bytes: each
// entry is then looked at and read once per load, not once for every texture of that name.
struct NameChain {
  float next = 0;  // the first number not looked at; every name below it is in use
  std::vector<ChainFile> unseen;                // entries in use, not looked at yet
  std::multimap<int64_t, ChainFile> unread;     // regular files by length, bytes not read
  std::multimap<ContentKey, ChainFile> read;    // regular files whose bytes are known by key
};
using NameChains = std::map<std::string, NameChain>;

// The path of a chain's file as a texture of `name` names it: in the texture's own spelling
// when that leads to the file (the exact entry, else the first of the name in other case),
// else in the file's.
std::string ChainFilePath(const HeldFolder& folder, const std::string& name,
                          const ChainFile& f) {
  const std::string own = NumberedFileName(name, f.number);
  const auto named = folder.Entries.find(string_upper(own));
  bool leads = own == f.entry;
  if (named != folder.Entries.end() && !named->second.empty() &&
      !std::binary_search(named->second.begin(), named->second.end(), own))
    leads = named->second.front() == f.entry;
  return kTextureFolder + (leads ? own : f.entry);
}

// The path of a file of the chain that holds `bytes` (whose key is `key`); "" when none does.
// A file whose key matches is compared whole, as it may have changed since; every other entry
// is looked at once, and read only when it is a regular file of the texture's length.
std::string FindHolder(const HeldFolder& folder, NameChain& c, const std::string& name,
                       const std::vector<uint8_t>& bytes, const ContentKey& key) {
  auto [first, last] = c.read.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (held_file_match(folder, it->second.entry, bytes.data(), bytes.size()).same)
      return ChainFilePath(folder, name, it->second);
  std::vector<ChainFile> look;
  auto [from, to] = c.unread.equal_range(key.first);
  for (auto it = from; it != to; ++it) look.push_back(std::move(it->second));
  c.unread.erase(from, to);
  for (ChainFile& f : c.unseen) look.push_back(std::move(f));
  c.unseen.clear();
  for (size_t k = 0; k < look.size(); ++k) {
    const FileMatch m = held_file_match(folder, look[k].entry, bytes.data(), bytes.size());
    if (!m.regular) continue;  // nothing, a link, a folder, a pipe...: in use, never a holder
    if (!m.read) {
      c.unread.emplace(m.length, look[k]);
      continue;
    }
    c.read.emplace(ContentKey{m.length, m.digest}, look[k]);
    if (!m.same) continue;
    c.unseen.insert(c.unseen.end(), look.begin() + static_cast<std::ptrdiff_t>(k) + 1, look.end());
    return ChainFilePath(folder, name, look[k]);
  }
  return "";
}

struct TextureTarget {
  std::string path;   // as the texture list names it
  std::string entry;  // the free name, when no file holds the bytes yet
  bool present = false;
};

// Where a texture goes: the first of its name and its numbered names that is free or already
// holds exactly its bytes. Every entry under a name, in any letter case, is in use: a link
// too, whether or not it leads anywhere, and a folder. The folder's files are the user's; none
// is replaced.
TextureTarget TextureTargetFor(HeldFolder& folder, NameChain& c, const std::string& name,
                               const std::vector<uint8_t>& bytes, const ContentKey& key) {
  TextureTarget t;
  std::vector<std::string> named;
  for (;; c.next += 1) {
    t.path = FindHolder(folder, c, name, bytes, key);
    if (!t.path.empty()) {
      t.present = true;
      return t;
    }
    t.entry = NumberedFileName(name, c.next);
    t.path = kTextureFolder + t.entry;
    // A name that cannot be looked at is left to the create, which refuses it with its box.
    if (!held_entries_named(folder, t.entry, named) || named.empty()) return t;
    for (const std::string& entry : named) c.unseen.push_back({c.next, entry});
  }
}

// Where a texture stands once written or found; "" when its file could not be written. A
// name found taken only by the create (made meanwhile, or in a folder that cannot be listed)
// is in use like any other entry.
std::string PlaceTexture(HeldFolder& folder, NameChains& chains, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
  NameChain& c = chains[string_upper(name)];
  const ContentKey key = KeyOf(bytes);
  for (;;) {
    const TextureTarget target = TextureTargetFor(folder, c, name, bytes, key);
    if (target.present) return target.path;
    // Made new under a free name: never opened through a link or over an entry that stands.
    // Either way the entry is noted in the folder's entries.
    switch (held_file_write_new(folder, target.entry, bytes.data(), bytes.size())) {
      case NEW_FILE_MADE:
        // A later texture of the same name and bytes finds it.
        c.read.emplace(key, ChainFile{c.next, target.entry});
        c.next += 1;
        return target.path;
      case NEW_FILE_FAILED: return "";
      case NEW_FILE_IN_USE: break;
    }
  }
}

// A texture as the load leaves it: its entry, and whether its name and bytes are held instead
// of a file.
struct LoadedTexture {
  TextureEntry entry;
  bool held = false;
  HeldTexture kept;
};

// Each texture of the map written into "TEXTURES" (under a file name made from its name,
// which need not be one a folder can hold), or found there already, and its image decoded
// from the bytes in hand. A texture whose bytes could not all be read (the file cut since it
// was checked) has no path and no image. One whose file could not be written, or that had no
// folder to go to, has no path either, but keeps the bytes in hand under its name: its image
// is decoded from them all the same, so its cells show, and the map's next save embeds them,
// never an empty texture in their place. A picture refused for want of memory says so in the
// load's box; bytes that are no picture stay silent.
std::vector<LoadedTexture> LoadTextures(int file, const MapLayout& m) {
  HeldFolder folder = HoldTextureFolder();
  std::vector<LoadedTexture> loaded;
  storage_size(loaded, m.Entries.size(), false);  // as many as the map names, which may be millions
  NameChains chains;
  std::vector<uint8_t> bytes;
  // A received map may hold thousands of textures that fail alike: one box for each cause.
  error_batch_begin("Textures");
  for (size_t k = 0; k < loaded.size(); ++k) {
    // An empty slot stays one, so that the map saves again as it was.
    if (MapEntryIsEmptySlot(m.Entries[k])) continue;
    const std::string name = MapTextureFileName(m.Entries[k].Name);
    error_batch_item(name);
    if (!MapFileReadTexture(file, m, static_cast<int>(k), bytes)) continue;
    TextureEntry& e = loaded[k].entry;
    if (folder.Descriptor >= 0) e.FilePath = PlaceTexture(folder, chains, name, bytes);
    e.Handle = image_load_bytes(bytes.data(), bytes.size(), IMAGE_32);
    if (e.Handle == -1 && image_refused_for_memory()) error_raise(ERR_OUT_OF_MEMORY);
    if (!e.FilePath.empty()) continue;
    loaded[k].held = true;
    loaded[k].kept.Name = name;
    loaded[k].kept.Bytes = std::move(bytes);
    bytes = {};
  }
  folder_release(folder);
  error_batch_end();
  return loaded;
}

// The old textures' images go with the entries that held them, and so do the bytes held for
// textures that had no file.
void FreeOldTextures() {
  HeldTextures = {};
  std::vector<int32_t> freed;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    int32_t h = TextureList(i).Handle;
    if (h >= -1 || std::find(freed.begin(), freed.end(), h) != freed.end()) continue;
    image_free(h);
    freed.push_back(h);
    if (static_cast<int32_t>(CurrentTexture) == h) CurrentTexture = 0;
  }
}

// A texture that does not load has no image, yet its cells must still name it when the map
// is saved: each such entry takes a number of its own, from 1 up in list order, which its
// cells hold as they would hold a handle. Only handles below -1 are ever drawn or freed.
// A texture held for want of a file is held under its entry's handle, image or number; the
// held ones are kept in the order of their handles, for the save to find each by its handle.
void RebuildTextureList(std::vector<LoadedTexture>& loaded) {
  array_redim(TextureList, 0, static_cast<int>(loaded.size()) - 1);
  int32_t not_loaded = 0;
  for (size_t k = 0; k < loaded.size(); ++k) {
    TextureEntry& e = TextureList(static_cast<int>(k));
    e = std::move(loaded[k].entry);
    if (e.Handle >= -1) e.Handle = ++not_loaded;
    if (!loaded[k].held) continue;
    loaded[k].kept.Handle = e.Handle;
    HeldTextures.push_back(std::move(loaded[k].kept));
  }
  std::sort(HeldTextures.begin(), HeldTextures.end(),
            [](const HeldTexture& a, const HeldTexture& b) { return a.Handle < b.Handle; });
}

// Every map grid takes the map's size, so no later access by column and row leaves one.
// The texture grids and the kinds are written whole by the fill below.
void SizeGrids(int w, int h) {
  for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid})
    GridReshapeForOverwrite(*g, w, h);
  GridResizeKeeping(ObjectGrid, w, h);
  GridResizeKeeping(SoundGrid, w, h);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    GridResizeKeeping(*g, w, h);
  MapWidth = static_cast<float>(w);
  MapHeight = static_cast<float>(h);
}

// Cells of each layer read from the file at a time: the three layers' pieces (3 x 256 KiB)
// stay in the processor's cache from the read that fills them to the pass that turns them
// into handles and kinds in the grid rows, so a value crosses main memory only once, on its
// way into the grid. Much larger pieces spill from the cache; smaller ones cost more reads,
// each a system call that a virtual machine makes dear.
constexpr size_t kCellsPerPiece = size_t(1) << 16;

struct GridFill {
  int file = 0;
  const MapLayout* map = nullptr;
  // For a file value v from 1 to N the Handle of TextureList entry v - 1, at index v; index
  // 0 holds the empty cell that every other value loads as.
  std::vector<int32_t> handles;
  // Whether handles[v] is Top - v for every v from 1 to N (in 32-bit wrap-around
  // arithmetic), as it is for images loaded one after another, which count down: then a
  // cell's handle is computed, which runs several cells at a time, instead of looked up.
  bool counting_down = false;
  uint32_t top = 0;
  bool unnamed = false;  // a value of 0 or above N was met
};

void NoteHandleSequence(GridFill& f) {
  const size_t n = f.handles.size() - 1;
  if (n == 0 || n >= size_t(INT32_MAX)) return;
  f.top = static_cast<uint32_t>(f.handles[1]) + 1;
  f.counting_down = true;
  // No handle is 0 either, so a cell is painted exactly when its value names a texture.
  for (size_t v = 1; v <= n && f.counting_down; ++v)
    f.counting_down = static_cast<uint32_t>(f.handles[v]) == f.top - static_cast<uint32_t>(v) &&
                      f.handles[v] != 0;
}

// Cells that the loops below take as one block: a count the compiler knows lets it run a
// block several cells at a time, which it does not risk for a count it does not know.
constexpr int kBlock = 16;

// One block of cells of the three layers, file values `from` turned into handles `to`, and
// their kinds, when the handles count down from `top`. A value v from 1 to N sets every bit
// of its `named` mask and gives the handle top - v; any other gives 0 (the empty cell), and
// the answer notes a value of 0 or above N. Masks and no branches, as in the table route:
// the values follow no pattern a branch could learn.
[[gnu::always_inline]] inline uint32_t StoreBlockCountingDown(
    int32_t n, uint32_t top, const int32_t* __restrict wall_from,
    const int32_t* __restrict floor_from, const int32_t* __restrict ceiling_from,
    int32_t* __restrict wall, int32_t* __restrict floor, int32_t* __restrict ceiling,
    int32_t* __restrict kind) {
  const int32_t above = n + 1;
  uint32_t unnamed = 0;
  for (int x = 0; x < kBlock; ++x) {
    const int32_t w = wall_from[x], f = floor_from[x], c = ceiling_from[x];
    const int32_t named_w = -static_cast<int32_t>((w > 0) & (w < above));
    const int32_t named_f = -static_cast<int32_t>((f > 0) & (f < above));
    const int32_t named_c = -static_cast<int32_t>((c > 0) & (c < above));
    wall[x] = named_w & static_cast<int32_t>(top - static_cast<uint32_t>(w));
    floor[x] = named_f & static_cast<int32_t>(top - static_cast<uint32_t>(f));
    ceiling[x] = named_c & static_cast<int32_t>(top - static_cast<uint32_t>(c));
    unnamed |= static_cast<uint32_t>(~named_w & -static_cast<int32_t>(w >= 0));
    unnamed |= static_cast<uint32_t>(~named_f & -static_cast<int32_t>(f >= 0));
    unnamed |= static_cast<uint32_t>(~named_c & -static_cast<int32_t>(c >= 0));
    // CellKindCode of the three cells, from the masks.
    int32_t code = named_w & 1;
    code += named_f & (9 * code + 2);
    code += named_c & (9 * code + 3);
    kind[x] = code;
  }
  return unnamed;
}

// File values `from` turned into image handles `to`, looked up in the table.
[[gnu::always_inline]] inline uint32_t StoreFromTable(const GridFill& f,
                                                      const int32_t* __restrict from,
                                                      int32_t* __restrict to, int count) {
  const int32_t* __restrict handles = f.handles.data();
  const uint32_t n = static_cast<uint32_t>(f.handles.size() - 1);
  uint32_t unnamed = 0;
  for (int x = 0; x < count; ++x) {
    const uint32_t v = static_cast<uint32_t>(from[x]);
    const uint32_t entry = v & (0u - static_cast<uint32_t>(v <= n));  // v when 0 .. N, else 0
    to[x] = handles[entry];
    unnamed |= static_cast<uint32_t>((entry == 0) & (v >> 31 == 0));
  }
  return unnamed;
}

[[gnu::always_inline]] inline void StoreKindBlock(const int32_t* __restrict wall,
                                                  const int32_t* __restrict floor,
                                                  const int32_t* __restrict ceiling,
                                                  int32_t* __restrict kind) {
  for (int x = 0; x < kBlock; ++x) kind[x] = CellKindCode(wall[x], floor[x], ceiling[x]);
}

// Cells `x` to `count - 1` of a run of one row, from the three layers' file values `from`
// into the grid rows `to`, and their kinds into the fourth, by the table.
[[gnu::always_inline]] inline uint32_t StoreRowsFromTable(const GridFill& f,
                                                          const int32_t* const from[3],
                                                          int32_t* const to[4], int x, int count) {
  uint32_t unnamed = 0;
  for (int layer = 0; layer < 3; ++layer)
    unnamed |= StoreFromTable(f, from[layer] + x, to[layer] + x, count - x);
  for (; x + kBlock <= count; x += kBlock)
    StoreKindBlock(to[0] + x, to[1] + x, to[2] + x, to[3] + x);
  for (; x < count; ++x) to[3][x] = CellKindCode(to[0][x], to[1][x], to[2][x]);
  return unnamed;
}

// `count` cells of one row: the three layers' file values `from` turned into handles in the
// grid rows `to`, and their kinds into the fourth.
[[gnu::always_inline]] inline uint32_t StoreRun(const GridFill& f, const int32_t* const from[3],
                                                int32_t* const to[4], int count) {
  const int32_t n = static_cast<int32_t>(f.handles.size() - 1);
  uint32_t unnamed = 0;
  int x = 0;
  if (f.counting_down)
    for (; x + kBlock <= count; x += kBlock)
      unnamed |= StoreBlockCountingDown(n, f.top, from[0] + x, from[1] + x, from[2] + x, to[0] + x,
                                        to[1] + x, to[2] + x, to[3] + x);
  return unnamed | StoreRowsFromTable(f, from, to, x, count);
}

// The processor's wider vectors where it has them (AVX2 on x86-64): turning file values into
// handles and kinds is bound by arithmetic, not by memory, and takes about a third less time
// with them. The compiler builds the function twice and the program takes the one its
// processor runs when it starts; the functions it calls are always built into it, so that each
// copy runs them with its own vectors.
#if defined(__x86_64__)
#define WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDER_VECTORS
#endif

// One piece of `count` cells from file cell `first` on, the three layers' file values at
// `values`, `stride` apart, turned into handles and kinds straight into the grid rows: a
// piece may begin and end inside a row, and a row may be longer than a piece.
WIDER_VECTORS uint32_t StorePiece(const GridFill& f, Grid2<int32_t>* const grids[4], int64_t first,
                                  size_t count, const int32_t* values, size_t stride) {
  const int w = f.map->GridWidth, h = f.map->GridHeight;
  uint32_t unnamed = 0;
  for (size_t done = 0; done < count;) {
    const int64_t cell = first + int64_t(done);
    const int y = static_cast<int>(cell / w) + 1, x = static_cast<int>(cell % w);
    const int run = static_cast<int>(std::min<int64_t>(w - x, int64_t(count - done)));
    const int32_t* from[3];
    int32_t* to[4];
    for (int layer = 0; layer < 3; ++layer) from[layer] = values + size_t(layer) * stride + done;
    for (int g = 0; g < 4; ++g) {
      to[g] = GridRow(*grids[g], w, h, x, y);
      if (x == 0) *to[g] = 0;
      ++to[g];
    }
    unnamed |= StoreRun(f, from, to, run);
    done += size_t(run);
  }
  return unnamed;
}

// Every cell of the three texture grids and of CellKindGrid, which have just been given the
// map's size. The layers are read a piece at a time, the same cells of each, and each piece
// turned into the grid rows. Row 0 and column 0 are not in the file and stay empty.
void FillGrids(GridFill& f) {
  const int w = f.map->GridWidth, h = f.map->GridHeight;
  Grid2<int32_t>* grids[4] = {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid};
  for (Grid2<int32_t>* g : grids) {
    int32_t* top = GridRow(*g, w, h, 0, 0);
    std::fill(top, top + w + 1, 0);
  }
  const int64_t cells = int64_t(w) * h;
  const size_t piece = static_cast<size_t>(std::min<int64_t>(int64_t(kCellsPerPiece), cells));
  std::vector<int32_t> values(3 * piece);
  uint32_t unnamed = 0;
  for (int64_t first = 0; first < cells; first += int64_t(piece)) {
    const size_t count = static_cast<size_t>(std::min<int64_t>(int64_t(piece), cells - first));
    for (int layer = 0; layer < 3; ++layer)
      MapFileReadCells(f.file, *f.map, static_cast<MapLayer>(layer), first, count,
                       values.data() + size_t(layer) * piece);
    unnamed |= StorePiece(f, grids, first, count, values.data(), piece);
  }
  f.unnamed = unnamed != 0;
}

}  // namespace

void LoadMap(const std::string& path) {
  PLACE();
  MapLayout m;
  const int file = MapFileOpenChecked(path, m);
  if (file == 0) return;
  LoadMapFromOpenFile(file, m);
}

void LoadMapFromOpenFile(int file, const MapLayout& m) {
  const PlaceScope place("LoadMap");
  // The whole layout has been checked against the file's length: from here on every read lies
  // inside the file as it was, and no count from it can ask for more than the file held. A
  // file cut since reads short: its textures past the cut are not written, and its cells,
  // read as 0, make the one report for the map.
  PrintHeaderLines(m.Header);
  // The old textures go first: the new ones' images count against the budget alone.
  FreeOldTextures();
  std::vector<LoadedTexture> loaded = LoadTextures(file, m);
  RebuildTextureList(loaded);
  const int w = m.GridWidth, h = m.GridHeight;
  SizeGrids(w, h);
  GridFill fill;
  fill.file = file;
  fill.map = &m;
  storage_size(fill.handles, uint64_t(TextureList.count()) + 1, false);  // index 0 stays 0
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    fill.handles[static_cast<size_t>(i - TextureList.lo) + 1] = TextureList(i).Handle;
  NoteHandleSequence(fill);
  FillGrids(fill);
  file_close(file);
  ViewLeft = 0;
  ViewRight = 36;
  ViewTop = 0;
  ViewBottom = 35;
  // One report for the whole file, raised once the model is whole again.
  if (fill.unnamed) error_raise(ERR_SUBSCRIPT);
}
