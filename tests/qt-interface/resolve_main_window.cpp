/*
 * Grows a tree of widgets from a count and a seed, spending the count as a budget on the way down.
 * The window takes its fixed widgets first and splits the rest among pages, a page splits its
 * share among its parts, and a filler spends a part's share on rows and cells. Every widget made
 * has to be matched by one taken off the budget, or the total no longer equals the count. One Draw
 * passes by reference through all of it, so adding, dropping or moving a draw changes what later
 * widgets get for the same seed.
 */
#include "resolve_main_window.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace telmon::qt_interface {

namespace {

// The seed's stream. std::mt19937's output is fixed by the standard (its
// distributions are not), so the same seed draws the same widgets anywhere.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : random_(seed) {}
  // Yields 0 to bound - 1; the bound must be positive, as zero would divide by zero.
  int below(int bound) { return static_cast<int>(random_() % static_cast<std::uint32_t>(bound)); }
  // Both ends are included: between(4, 16) is 4 plus below(13), so 4 to 16.
  int between(int low, int high) { return low + below(high - low + 1); }
  template <class Item, std::size_t Count>
  const Item& oneOf(const std::array<Item, Count>& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(Count)))];
  }
  // Ids unique within the window: the stem and a running number.
  std::string id(std::string_view stem) { return std::string(stem) + "-" + std::to_string(++ids_); }

 private:
  std::mt19937 random_;
  // One counter serves all stems and uses no random number: a first page "page-media-1" is
  // followed by its splitter "media-parts-2".
  int ids_ = 0;
};

Widget made(std::string className, std::string id = {}, std::string name = {}) {
  Widget widget;
  widget.className = std::move(className);
  widget.id = std::move(id);
  widget.name = std::move(name);
  return widget;
}

// An unnamed layout panel: Resolve nests them deep around everything it shows.
Widget panel(Draw& draw) { return made(draw.below(2) == 0 ? "QFrame" : "QWidget"); }

// Gives names such as "A001_C57.mov", the number unpadded. Names may repeat within a window; only
// ids are kept distinct.
std::string clipName(Draw& draw) {
  static constexpr std::array<std::string_view, 4> kReels{"A001", "A002", "B001", "C004"};
  return std::string(draw.oneOf(kReels)) + "_C" + std::to_string(draw.between(1, 999)) + ".mov";
}

enum class Part { Viewer, Timeline, MediaPool, Inspector };

// Each filler adds widgets to `into` until `left` is used up.

void viewers(Widget& into, int& left, Draw& draw) {
  // A full viewer takes nine widgets: frame, label, toolbar and six buttons. With 10 left, one
  // full viewer is followed by a bare frame.
  static constexpr std::array<std::string_view, 3> kViewers{"Source Viewer", "Timeline Viewer", "Node Viewer"};
  static constexpr std::array<std::string_view, 6> kTransport{"Jog", "Reverse", "Stop", "Play", "Loop", "Match Frame"};
  while (left > 0) {
    Widget frame = made("QFrame");
    --left;
    if (left > 0) {
      frame.widgets.push_back(made("QLabel", {}, std::string(draw.oneOf(kViewers))));
      --left;
    }
    if (left > 0) {
      Widget bar = made("QToolBar", {}, "Transport");
      --left;
      for (std::string_view button : kTransport) {
        if (left == 0) break;
        bar.widgets.push_back(made("QPushButton", {}, std::string(button)));
        --left;
      }
      // The bar goes in after its buttons because it is moved from here; a bar cut short by the
      // budget is still added.
      frame.widgets.push_back(std::move(bar));
    }
    into.widgets.push_back(std::move(frame));
  }
}

void timeline(Widget& into, int& left, Draw& draw) {
  Widget area = made("QScrollArea", draw.id("timeline"));
  // Taken without a check, so the caller must pass at least 1; section returns early when nothing
  // is left.
  --left;
  for (int track = 1; left > 0; ++track) {
    Widget row = made("QFrame");
    --left;
    if (left > 0) {
      // Every third track is named as A, with one numbering for both letters: V1, V2, A3, V4.
      row.widgets.push_back(made("QLabel", {}, (track % 3 == 0 ? "A" : "V") + std::to_string(track)));
      --left;
    }
    // The header takes one off the budget per clip. The clip count is drawn even when the row's
    // label used up the last widget.
    for (int clip = draw.between(4, 16); clip > 0 && left > 0; --clip, --left) {
      row.widgets.push_back(made("QPushButton", {}, clipName(draw)));
    }
    area.widgets.push_back(std::move(row));
  }
  into.widgets.push_back(std::move(area));
}

void mediaPool(Widget& into, int& left, Draw& draw) {
  Widget area = made("QScrollArea", draw.id("media-pool"));
  --left;
  while (left > 0) {
    Widget row = made("QWidget");
    --left;
    for (int cell = draw.between(4, 8); cell > 0 && left > 0; --cell, --left) {
      // A thumbnail is a button, a list cell a label.
      row.widgets.push_back(made(draw.below(3) == 0 ? "QPushButton" : "QLabel", {}, clipName(draw)));
    }
    area.widgets.push_back(std::move(row));
  }
  into.widgets.push_back(std::move(area));
}

void inspector(Widget& into, int& left, Draw& draw) {
  static constexpr std::array<std::string_view, 6> kSections{"Transform", "Cropping", "Dynamic Zoom",
                                                             "Composite", "Speed Change", "Lens Correction"};
  static constexpr std::array<std::string_view, 6> kFields{"Zoom", "Position", "Rotation Angle",
                                                           "Anchor Point", "Pitch", "Yaw"};
  Widget area = made("QScrollArea", draw.id("inspector"));
  --left;
  while (left > 0) {
    Widget group = made("QGroupBox", {}, std::string(draw.oneOf(kSections)));
    --left;
    // The header leaves the budget alone here, since a field spends up to three widgets: its row,
    // a label and a line edit.
    for (int field = draw.between(2, 6); field > 0 && left > 0; --field) {
      Widget row = made("QWidget");
      --left;
      if (left > 0) {
        row.widgets.push_back(made("QLabel", {}, std::string(draw.oneOf(kFields))));
        --left;
      }
      if (left > 0) {
        Widget value = made("QLineEdit", draw.id("field"));
        value.text = std::to_string(draw.between(0, 1000)) + ".000";
        row.widgets.push_back(std::move(value));
        --left;
      }
      group.widgets.push_back(std::move(row));
    }
    area.widgets.push_back(std::move(group));
  }
  into.widgets.push_back(std::move(area));
}

// A chain of panels `share` widgets in all, the part's content innermost.
Widget section(Part part, int share, Draw& draw) {
  // The outermost panel is paid for first, so a share must be at least 1.
  int left = share - 1;
  Widget top = panel(draw);
  // Points into the parent's list, and stays valid because no panel on the chain gets a second
  // child while the pointer is in use.
  Widget* inner = &top;
  // Stopping at one left keeps a widget for the content: a share of 3 gives two panels and one
  // widget for the part.
  for (int level = draw.between(2, 3); level > 1 && left > 1; --level, --left) {
    inner->widgets.push_back(panel(draw));
    inner = &inner->widgets.back();
  }
  if (left == 0) return top;
  switch (part) {
    case Part::Viewer: viewers(*inner, left, draw); break;
    case Part::Timeline: timeline(*inner, left, draw); break;
    case Part::MediaPool: mediaPool(*inner, left, draw); break;
    case Part::Inspector: inspector(*inner, left, draw); break;
  }
  return top;
}

// Shares of `total` in proportion to `weights`, the rounding left to the last.
std::vector<int> shares(int total, const std::vector<int>& weights) {
  const int sum = std::accumulate(weights.begin(), weights.end(), 0);
  std::vector<int> parts;
  int given = 0;
  for (const int weight : weights) {
    // Multiplying before dividing keeps the proportion; the division rounds down. For 40 over
    // weights 3, 1, 3 this gives 17, 5, 17, and the last part then gets the missing 1, making 18.
    parts.push_back(total * weight / sum);
    given += parts.back();
  }
  parts.back() += total - given;
  return parts;
}

// Weights count only relative to the other parts of the same page: on "edit" they sum to 12, so
// the timeline gets about a third.
int weightOf(Part part) {
  switch (part) {
    case Part::Viewer: return 1;
    case Part::Timeline: return 4;
    case Part::MediaPool: return 3;
    case Part::Inspector: return 3;
  }
  return 1;
}

struct Page {
  std::string_view name;
  std::vector<Part> parts;
};

// The order matters: a window with fewer pages takes them from the front, so one of 50 widgets
// shows "media" alone.
const std::array<Page, 7>& pages() {
  static const std::array<Page, 7> kPages{{
      {"media", {Part::MediaPool, Part::Viewer, Part::Inspector}},
      {"cut", {Part::MediaPool, Part::Viewer, Part::Timeline}},
      {"edit", {Part::MediaPool, Part::Viewer, Part::Viewer, Part::Timeline, Part::Inspector}},
      {"fusion", {Part::Viewer, Part::Inspector}},
      {"color", {Part::Viewer, Part::Timeline, Part::Inspector}},
      {"fairlight", {Part::Timeline, Part::Inspector}},
      {"deliver", {Part::Viewer, Part::Timeline, Part::Inspector}},
  }};
  return kPages;
}

// One page, `share` widgets in all: a few panels deep, then its parts side
// by side in a splitter.
Widget page(const Page& described, int share, Draw& draw) {
  int left = share - 1;
  Widget top = made("QWidget", draw.id("page-" + std::string(described.name)));
  Widget* inner = &top;
  // Leaves at least one widget for the splitter, unless the share was 1 to begin with.
  for (int level = draw.between(1, 3); level > 0 && left > 1; --level, --left) {
    inner->widgets.push_back(panel(draw));
    inner = &inner->widgets.back();
  }
  if (left == 0) return top;
  inner->widgets.push_back(made("QSplitter", draw.id(std::string(described.name) + "-parts")));
  Widget& parts = inner->widgets.back();
  --left;
  std::vector<int> weights;
  for (const Part part : described.parts) weights.push_back(weightOf(part));
  const std::vector<int> given = shares(left, weights);
  for (std::size_t index = 0; index < described.parts.size(); ++index) {
    // A part with a zero share is skipped, because section would still make a panel and overrun
    // the total. Two widgets over weights 3, 1, 3 come out as 0, 0, 2.
    if (given[index] > 0) parts.widgets.push_back(section(described.parts[index], given[index], draw));
  }
  return top;
}

}  // namespace

std::vector<Widget> resolveMainWindowWidgets(int count, std::uint32_t seed) {
  if (count < kFewestMainWindowWidgets) {
    throw std::invalid_argument("a main window has at least " + std::to_string(kFewestMainWindowWidgets) + " widgets");
  }
  Draw draw(seed);
  Widget workspace = made("QWidget");
  // The notes through unnamed containers only: every system shows them
  // among the window's own children.
  Widget notes = made("QFrame");
  static constexpr std::array<std::string_view, 3> kNotes{"Review notes: trim the opening.", "Colour notes.",
                                                          "Delivery notes."};
  for (std::size_t index = 0; index < kNotes.size(); ++index) {
    // These ids are fixed, independent of seed and count, so a note can be looked up by name in
    // any generated window.
    Widget note = made("QPlainTextEdit", "note-" + std::to_string(index + 1));
    note.text = std::string(kNotes[index]);
    note.width = 300;
    note.height = 60;
    notes.widgets.push_back(std::move(note));
  }
  workspace.widgets.push_back(std::move(notes));
  Widget pageSplitter = made("QSplitter", "pages");

  const int left = count - kFewestMainWindowWidgets;
  // A page to about every forty widgets, up to Resolve's seven.
  const int pageCount = left == 0 ? 0 : std::clamp(left / 40, 1, static_cast<int>(pages().size()));
  // Without pages the list of weights would be empty, and shares needs at least one entry to hand
  // the rounding to.
  if (pageCount > 0) {
    // Equal weights: a count of 500 leaves 494 for seven pages, six of 70 and the last of 74.
    const std::vector<int> given = shares(left, std::vector<int>(static_cast<std::size_t>(pageCount), 1));
    for (int index = 0; index < pageCount; ++index) {
      pageSplitter.widgets.push_back(page(pages()[static_cast<std::size_t>(index)], given[static_cast<std::size_t>(index)], draw));
    }
  }
  workspace.widgets.push_back(std::move(pageSplitter));
  return {std::move(workspace)};
}

int widgetCount(const std::vector<Widget>& widgets) {
  int count = 0;
  // Each widget counts as one plus its subtree; an empty list ends the recursion with 0.
  for (const Widget& widget : widgets) count += 1 + widgetCount(widget.widgets);
  return count;
}

// Takes the description by value, so the caller's own object keeps its widgets. A count that is
// too small throws from the generator.
Interface withGeneratedMainWindow(Interface base, int count, std::uint32_t seed) {
  const auto main = std::ranges::find_if(base.windows, [](const Window& window) { return window.id == "main-window"; });
  if (main == base.windows.end()) throw std::invalid_argument("the description has no window \"main-window\"");
  main->widgets = resolveMainWindowWidgets(count, seed);
  return base;
}

}  // namespace telmon::qt_interface
