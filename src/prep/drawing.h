// The drawing as read: header values, the layers that hide their entities, the blocks and the
// entities, each entity its group-code pairs with typed access.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "prep/dimension_style.h"
#include "prep/dxf_reader.h"
#include "prep/linetypes.h"
#include "prep/text_codes.h"
#include "prep/text_heights.h"

namespace quilmar::prep {

// A number as the drawing wrote it: its value and, for the plain copy of untouched values, its
// text, which points into the drawing's pairs (they outlive every shape made of them).
struct Number {
  double value = 0;
  std::string_view text;  // empty when the value was computed
};

struct Entity {
  std::string kind;  // upper-cased
  std::vector<GroupPair> pairs;  // the pairs after the code 0 line
  std::vector<Entity> children;  // VERTEX of a POLYLINE, ATTRIB of an INSERT
  Place place;

  const GroupPair* find(int code) const;
  bool has(int code) const { return find(code) != nullptr; }
  // The first value of the code as a number; throws ReadFailure when it holds none.
  double number(int code, double fallback = 0) const;
  Number numberWithText(int code, double fallback = 0) const;
  int integer(int code, int fallback = 0) const;
  std::string_view text(int code) const;  // empty when absent
  std::string_view layer() const { return text(8); }
};

// The value of a pair as a number; throws ReadFailure naming the pair's place.
double numberOf(const GroupPair& pair);

struct Block {
  std::string name;
  double baseX = 0;
  double baseY = 0;
  bool external = false;  // an external reference: its entities live in another file
  std::string recordHandle;  // 330 of the BLOCK: its BLOCK_RECORD, as objects refer to it
  std::vector<Entity> entities;
};

struct Drawing {
  std::string version;   // $ACADVER
  std::string codePage;  // $DWGCODEPAGE
  TextEncoding encoding;
  std::unordered_set<std::string> hiddenLayers;  // off or frozen, upper-cased
  std::unordered_map<std::string, Block> blocks;  // by upper-cased name
  std::vector<Entity> entities;
  DimensionStyles dimensionStyles;
  TextHeights textHeights;
  Linetypes linetypes;

  bool layerHidden(std::string_view layer) const;
  const Block* block(std::string_view name) const;
  const Block* blockOfRecord(std::string_view handle) const;  // nullptr when none has it
};

std::string upperCased(std::string_view text);
std::string_view trimmedText(std::string_view text);

Drawing buildDrawing(const std::vector<GroupPair>& pairs);

// Every value of the blocks' pairs that reads as a number kept in its pair, so that threads
// sharing the drawing only read it.
void keepNumbersOfBlocks(const Drawing& drawing);

class StreamedPairs;

// Which pairs of the ENTITIES' entities a stream keeps: all, or only the point codes
// (10 and 20), all that the default tolerance looks at.
enum class PairsKept { All, PointCodes };

// The top-level entities of the ENTITIES sections one at a time, each with its VERTEXes or
// ATTRIBs, as buildDrawing groups them; the other sections are read into `held` (when given)
// as they pass, and skipped otherwise.
class EntityStream {
 public:
  EntityStream(std::string_view bytes, Drawing* held, PairsKept kept = PairsKept::All);
  // The entities of a stretch of an ENTITIES section that begins where an entity does (a
  // span, or spans one after the other, of an earlier stream over the same bytes).
  EntityStream(std::string_view bytes, const PairLayout& layout, const PairStretch& stretch);
  ~EntityStream();
  EntityStream(const EntityStream&) = delete;
  EntityStream& operator=(const EntityStream&) = delete;

  // The next entity into `entity` (its storage used again); false at the end of the drawing.
  // Throws ReadFailure, also when the data ends before EOF (a cut-off drawing) or holds no
  // group code at all.
  bool next(Entity& entity);
  bool binary() const;
  PairLayout layout() const;
  bool hadEntities() const { return hadEntities_; }
  std::size_t offset() const;  // how far into the bytes reading has come
  // The bytes of the entity `next` gave last, with its children: from its code 0 pair up to
  // the pair that begins the next one or ends the section.
  const PairStretch& lastSpan() const { return lastSpan_; }

 private:
  bool nextInSection(Entity& entity);
  [[noreturn]] void cutOff() const;

  std::unique_ptr<StreamedPairs> source_;
  Drawing* held_;
  PairsKept kept_;
  bool inEntities_ = false;
  bool onlyStretch_ = false;
  bool collecting_ = false;
  bool hasPending_ = false;
  bool hadEntities_ = false;
  std::string openSection_;  // the section whose ENDSEC has not come yet
  Entity pending_;
  Entity incoming_;
  ReadPoint pendingFrom_;
  PairStretch lastSpan_;
};

}  // namespace quilmar::prep
