// UI Automation's client objects, as Microsoft documents them, answering
// from the desktop simulation. Each call the adapter makes becomes at most
// one call of the simulation, and so one line of the journal:
//
//   ElementFromHandle(window)                   nothing (the window came from Win32's list of
//                                               the process's windows: win32_model.cpp)
//   window FindFirst(Children or Descendants,
//     ControlType = MenuBar AND NOT
//     AutomationId = "SystemMenuBar")          read <application> AXMenuBar (the window's
//                                               process's application element)
//   element FindAllBuildCache(Children,
//     control view, cache request) / FindAll    read <node> AXChildren
//   get_CurrentName                             read <node> AXTitle
//   get_CurrentControlType                      read <node> AXRole (the role's control type)
//   GetCurrentPropertyValue(BoundingRectangle)  read <node> AXSize
//   ValuePattern get_CurrentValue / SetValue    read <node> AXValue / set <node> AXValue
//   ExpandCollapse Expand                       perform <node> AXPress
//   ExpandCollapse Collapse                     perform <node> Collapse, while the item's menu
//                                               is shown (Qt: hides it); nothing otherwise
//   Invoke Invoke                               perform <node> AXPress; a submenu's item (Qt:
//                                               triggers its action, opens nothing):
//                                               perform <node> Invoke
//   SetFocus                                    set <node> AXFocused true
//   GetFocusedElementBuildCache                 read <application> AXFocusedUIElement (the
//                                               process in front: foregroundApplication)
//   CompareElements, CompareRuntimeIds          nothing (by node; by the arrays' integers)
//
// What the scenario's reads do not describe, the model answers from the
// desktop without a journal line: the cached properties that come with a list
// of children (ControlType, Name, ClassName), the class name, pattern
// availability, IsReadOnly, HasKeyboardFocus (the element whose SetFocus
// succeeded last), ExpandCollapseState (counted: expandCollapseStateReads),
// the cached ProcessId and RuntimeId, the native window handle (top-level
// windows only, as with Qt's widgets),
// which window a Return reaches (win32_model.cpp). A node Qt's UI Automation
// bridge shows (a projection of Resolve's Qt interface) carries these facts
// (uia_facts.hpp) and answers as Qt's bridge does (qtbase,
// src/plugins/platforms/windows/uiautomation/): Value on every element but a
// Text one (qwindowsuiamainprovider.cpp, GetPatternProvider), Invoke and
// ExpandCollapse where the node says, IsReadOnly from the node, SetValue S_OK
// even when the write is ignored (qwindowsuiavalueprovider.cpp), a menu bar
// found under the window that holds it, a menu item expanded while its menu
// is shown (the menu stays shown after one of its items is invoked, until the
// item is collapsed). A node of a scenario in macOS's shape is shown as macOS
// shows it after Qt's flattening: an AXTextArea as an Edit of class
// QPlainTextEdit, an AXTextField as an Edit of class QLineEdit, any role as
// its control type (controlTypeOf) under a name that is never empty, so that
// nothing is looked through; Value on every element, ExpandCollapse on an
// element with children (never expanded: AppKit closes its menus itself),
// Invoke on one without; IsReadOnly never (ModelOptions); a write the desktop
// refuses answered S_OK, as Qt answers it; its application's menu bar found
// under whichever of its windows is searched first.
//
// Microsoft's documentation followed (learn.microsoft.com, "IUIAutomation",
// "IUIAutomationElement", "IUIAutomationElementArray", "IUIAutomationCacheRequest",
// "IUIAutomationValuePattern", "IUIAutomationInvokePattern",
// "IUIAutomationExpandCollapsePattern", "SysAllocString", "SafeArrayCreateVector",
// "UI Automation Error Codes"): E_POINTER for a null out parameter and the out
// parameter set to null (or VT_EMPTY) before anything can fail; strings as
// BSTRs the caller frees; FindFirst answers S_OK with null when nothing
// matches; GetCurrentPatternAs answers S_OK with null for a pattern the
// element does not support; GetElement E_INVALIDARG past the array's end; the
// bounding rectangle a VT_R8 | VT_ARRAY of left, top, width, height; an
// element no longer there UIA_E_ELEMENTNOTAVAILABLE; an action whose provider
// did not answer in time UIA_E_TIMEOUT.

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "model_com.hpp"
#include "platform/windows/uia/com_handles.hpp"
#include "uia_facts.hpp"
#include "unmodelled_interfaces.hpp"

namespace telmon::windows_model {

using platform::windows_desktop::toUtf8;
using platform::windows_desktop::toWide;

namespace {

constexpr PROPERTYID kIsControlElement = UIA_IsControlElementPropertyId;

const simulated::Node* nodeNamed(const std::string& node) {
  const auto& nodes = simulation().desktop().nodes;
  const auto found = nodes.find(node);
  return found == nodes.end() ? nullptr : &found->second;
}

// The value a node's attribute holds (as stored, not read: no journal line).
const simulated::Value* storedValue(const std::string& node, std::string_view attribute) {
  const simulated::Node* found = nodeNamed(node);
  if (found == nullptr) return nullptr;
  const auto stored = found->attributes.find(std::string(attribute));
  if (stored == found->attributes.end() || !stored->second.value) return nullptr;
  return &*stored->second.value;
}

std::string storedText(const std::string& node, std::string_view attribute) {
  const simulated::Value* value = storedValue(node, attribute);
  const auto* text = value != nullptr ? std::get_if<std::string>(&value->content) : nullptr;
  return text != nullptr ? *text : std::string();
}

bool storedFlag(const std::string& node, std::string_view attribute) {
  const simulated::Value* value = storedValue(node, attribute);
  const auto* flag = value != nullptr ? std::get_if<bool>(&value->content) : nullptr;
  return flag != nullptr && *flag;
}

// A node Qt's UI Automation bridge shows (it has a class name), or one of a
// scenario in macOS's shape.
bool shownByQt(const std::string& node) { return storedValue(node, uia_facts::kClassName) != nullptr; }

// A role of the scenario as the control type Windows reports for it: a
// control type's own name (a projected node), or an AX role (a scenario in
// macOS's shape).
CONTROLTYPEID controlTypeOf(const simulated::Value* role) {
  const auto* text = role != nullptr ? std::get_if<std::string>(&role->content) : nullptr;
  if (text == nullptr) return UIA_CustomControlTypeId;
  static const std::pair<std::string_view, CONTROLTYPEID> kTable[] = {
      {"AXWindow", UIA_WindowControlTypeId},       {"AXMenuBar", UIA_MenuBarControlTypeId},
      {"AXMenuBarItem", UIA_MenuItemControlTypeId}, {"AXMenuItem", UIA_MenuItemControlTypeId},
      {"AXMenu", UIA_MenuControlTypeId},           {"AXTextArea", UIA_EditControlTypeId},
      {"AXTextField", UIA_EditControlTypeId},      {"AXButton", UIA_ButtonControlTypeId},
      {"AXGroup", UIA_GroupControlTypeId},         {"AXToolbar", UIA_ToolBarControlTypeId},
      {"AXList", UIA_ListControlTypeId},           {"AXScrollBar", UIA_ScrollBarControlTypeId},
      {"AXStaticText", UIA_TextControlTypeId},
      {"Window", UIA_WindowControlTypeId},         {"MenuBar", UIA_MenuBarControlTypeId},
      {"MenuItem", UIA_MenuItemControlTypeId},     {"Menu", UIA_MenuControlTypeId},
      {"Edit", UIA_EditControlTypeId},             {"Document", UIA_DocumentControlTypeId},
      {"Text", UIA_TextControlTypeId},             {"Button", UIA_ButtonControlTypeId},
      {"Group", UIA_GroupControlTypeId},           {"Custom", UIA_CustomControlTypeId},
      {"Pane", UIA_PaneControlTypeId},             {"ToolBar", UIA_ToolBarControlTypeId},
      {"Thumb", UIA_ThumbControlTypeId},           {"Separator", UIA_SeparatorControlTypeId},
  };
  for (const auto& [name, type] : kTable) {
    if (*text == name) return type;
  }
  return UIA_CustomControlTypeId;
}

// The class name Windows reports: a projected node's own; in a scenario in
// macOS's shape, the Qt class macOS's role stands for where the role tells
// one (a text area a QPlainTextEdit, a text field a QLineEdit, a group a
// QGroupBox), else none.
std::wstring classNameOf(const std::string& node) {
  if (shownByQt(node)) return toWide(storedText(node, uia_facts::kClassName));
  const std::string role = storedText(node, "AXRole");
  if (role == "AXTextArea") return L"QPlainTextEdit";
  if (role == "AXTextField") return L"QLineEdit";
  if (role == "AXGroup") return L"QGroupBox";
  return {};
}

// The properties a list of children brings along (a cache request's).
struct CachedProperties {
  CONTROLTYPEID controlType = UIA_CustomControlTypeId;
  std::wstring name;
  std::wstring className;
};

// A projected node's name is its title. A node of a scenario in macOS's shape
// has a name that is never empty (its title, else its node's name): macOS
// already shows it after Qt's flattening, so nothing in it is looked through.
CachedProperties cachedPropertiesOf(const std::string& node) {
  CachedProperties properties{controlTypeOf(storedValue(node, "AXRole")), toWide(storedText(node, "AXTitle")),
                              classNameOf(node)};
  if (!shownByQt(node) && properties.name.empty()) properties.name = toWide(node);
  return properties;
}

BSTR allocate(std::string_view utf8) {
  const std::wstring wide = toWide(utf8);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

BSTR allocateWide(std::wstring_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The text of a read, or "" for a value of another kind (Windows has only
// strings for these properties; the launcher reads "" for either).
std::string textOf(const simulated::ProgrammedRead& read) {
  if (!read.value) return {};
  const auto* text = std::get_if<std::string>(&read.value->content);
  return text != nullptr ? *text : std::string();
}

bool isTopLevel(const std::string& node) {
  for (const auto& [name, candidate] : simulation().desktop().nodes) {
    if (std::find(candidate.windows.begin(), candidate.windows.end(), node) != candidate.windows.end()) return true;
  }
  return false;
}

// A runtime identifier as Qt's bridge makes one (qwindowsuiamainprovider.cpp,
// GetRuntimeId: UiaAppendRuntimeId, then the element's own number); here the
// number names the node for the launch.
SAFEARRAY* runtimeIdOf(const std::string& node) {
  constexpr LONG kUiaAppendRuntimeId = 3;
  const LONG parts[2] = {kUiaAppendRuntimeId, static_cast<LONG>(runtimeNumberOf(node))};
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  if (array == nullptr) return nullptr;
  for (LONG index = 0; index < 2; ++index) {
    LONG part = parts[index];
    if (FAILED(SafeArrayPutElement(array, &index, &part))) {
      SafeArrayDestroy(array);
      return nullptr;
    }
  }
  return array;
}

// The integers of a one-dimensional array of VT_I4, or nothing.
std::optional<std::vector<LONG>> integersOf(SAFEARRAY* array) {
  VARTYPE type = VT_EMPTY;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_I4 || SafeArrayGetDim(array) != 1 ||
      FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    return std::nullopt;
  }
  std::vector<LONG> integers;
  for (LONG index = lower; index <= upper; ++index) {
    LONG value = 0;
    if (FAILED(SafeArrayGetElement(array, &index, &value))) return std::nullopt;
    integers.push_back(value);
  }
  return integers;
}

// ---- Conditions

struct ConditionFacts {
  bool controlView = false;
  std::optional<CONTROLTYPEID> controlType;
  bool systemMenuBar = false;     // AutomationId "SystemMenuBar" (the scenarios have none)
  bool notSystemMenuBar = false;  // the negation of that
};

class ModelCondition {
 public:
  virtual ~ModelCondition() = default;
  [[nodiscard]] virtual const ConditionFacts& facts() const = 0;
};

const ConditionFacts* factsOf(IUIAutomationCondition* condition) {
  const auto* model = dynamic_cast<const ModelCondition*>(condition);
  return model != nullptr ? &model->facts() : nullptr;
}

class PropertyCondition final
    : public ComObject<UnmodelledIUIAutomationPropertyCondition, IUIAutomationPropertyCondition, IUIAutomationCondition>,
      public ModelCondition {
 public:
  PropertyCondition(PROPERTYID property, const VARIANT& value, ConditionFacts facts)
      : ComObject("IUIAutomationPropertyCondition"), property_(property), facts_(std::move(facts)) {
    VariantInit(&value_);
    if (FAILED(VariantCopy(&value_, const_cast<VARIANT*>(&value)))) contractBroken("VariantCopy failed");
  }
  ~PropertyCondition() override { VariantClear(&value_); }
  [[nodiscard]] const ConditionFacts& facts() const override { return facts_; }

  HRESULT STDMETHODCALLTYPE get_PropertyId(PROPERTYID* propertyId) override {
    mustBeAlive("get_PropertyId");
    if (propertyId == nullptr) return E_POINTER;
    *propertyId = property_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PropertyValue(VARIANT* propertyValue) override {
    mustBeAlive("get_PropertyValue");
    if (propertyValue == nullptr) return E_POINTER;
    VariantInit(propertyValue);
    return VariantCopy(propertyValue, &value_);
  }
  HRESULT STDMETHODCALLTYPE get_PropertyConditionFlags(enum PropertyConditionFlags* flags) override {
    mustBeAlive("get_PropertyConditionFlags");
    if (flags == nullptr) return E_POINTER;
    *flags = PropertyConditionFlags_None;
    return S_OK;
  }

 private:
  PROPERTYID property_;
  VARIANT value_;
  ConditionFacts facts_;
};

class NotCondition final
    : public ComObject<UnmodelledIUIAutomationNotCondition, IUIAutomationNotCondition, IUIAutomationCondition>,
      public ModelCondition {
 public:
  NotCondition(IUIAutomationCondition* child, ConditionFacts facts)
      : ComObject("IUIAutomationNotCondition"), child_(child), facts_(std::move(facts)) {
    child_->AddRef();
  }
  [[nodiscard]] const ConditionFacts& facts() const override { return facts_; }

  HRESULT STDMETHODCALLTYPE GetChild(IUIAutomationCondition** condition) override {
    mustBeAlive("GetChild");
    if (condition == nullptr) return E_POINTER;
    *condition = child_;
    child_->AddRef();
    return S_OK;
  }

 protected:
  void lastReleased() override { child_->Release(); }

 private:
  IUIAutomationCondition* child_;
  ConditionFacts facts_;
};

class AndCondition final
    : public ComObject<UnmodelledIUIAutomationAndCondition, IUIAutomationAndCondition, IUIAutomationCondition>,
      public ModelCondition {
 public:
  AndCondition(IUIAutomationCondition* first, IUIAutomationCondition* second, ConditionFacts facts)
      : ComObject("IUIAutomationAndCondition"), first_(first), second_(second), facts_(std::move(facts)) {
    first_->AddRef();
    second_->AddRef();
  }
  [[nodiscard]] const ConditionFacts& facts() const override { return facts_; }

  HRESULT STDMETHODCALLTYPE get_ChildCount(int* childCount) override {
    mustBeAlive("get_ChildCount");
    if (childCount == nullptr) return E_POINTER;
    *childCount = 2;
    return S_OK;
  }

 protected:
  void lastReleased() override {
    first_->Release();
    second_->Release();
  }

 private:
  IUIAutomationCondition* first_;
  IUIAutomationCondition* second_;
  ConditionFacts facts_;
};

// ---- The cache request the adapter lists children with

class CacheRequest final : public ComObject<UnmodelledIUIAutomationCacheRequest, IUIAutomationCacheRequest> {
 public:
  CacheRequest() : ComObject("IUIAutomationCacheRequest") {}

  HRESULT STDMETHODCALLTYPE AddProperty(PROPERTYID propertyId) override {
    mustBeAlive("AddProperty");
    if (propertyId != UIA_ControlTypePropertyId && propertyId != UIA_NamePropertyId &&
        propertyId != UIA_ClassNamePropertyId && propertyId != UIA_RuntimeIdPropertyId &&
        propertyId != UIA_ProcessIdPropertyId) {
      contractBroken("IUIAutomationCacheRequest::AddProperty of a property the model does not cache");
    }
    properties_.insert(propertyId);
    return S_OK;
  }

  [[nodiscard]] const std::set<PROPERTYID>& properties() const { return properties_; }

 private:
  std::set<PROPERTYID> properties_;
};

// ---- Elements and arrays

class Element;
// `application`: a top-level window's, its process's application element;
// `process` and `pid`: the application element and pid of the process the
// element belongs to.
Element* newElement(std::string node, std::optional<std::set<PROPERTYID>> cached = std::nullopt,
                    std::string application = {}, std::string process = {}, platform::ProcessId pid = 0);

class ElementArray final : public ComObject<UnmodelledIUIAutomationElementArray, IUIAutomationElementArray> {
 public:
  explicit ElementArray(std::vector<IUIAutomationElement*> elements)
      : ComObject("IUIAutomationElementArray"), elements_(std::move(elements)) {}

  HRESULT STDMETHODCALLTYPE get_Length(int* length) override {
    mustBeAlive("get_Length");
    if (length == nullptr) return E_POINTER;
    *length = static_cast<int>(elements_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) override {
    mustBeAlive("GetElement");
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) return E_INVALIDARG;
    *element = elements_[static_cast<std::size_t>(index)];
    (*element)->AddRef();
    return S_OK;
  }

 protected:
  void lastReleased() override {
    for (IUIAutomationElement* element : elements_) element->Release();
    elements_.clear();
  }

 private:
  std::vector<IUIAutomationElement*> elements_;
};

// The nodes a list read names: all of them, or none when the value is not a
// list of elements (which UI Automation cannot answer; the launcher then sees
// no elements either way).
std::vector<std::string> nodesOf(const simulated::ProgrammedRead& read) {
  const auto* list = read.value ? std::get_if<simulated::ListValue>(&read.value->content) : nullptr;
  if (list == nullptr) return {};
  std::vector<std::string> nodes;
  for (const simulated::Value& item : list->items) {
    const auto* element = std::get_if<simulated::ElementId>(&item.content);
    if (element == nullptr) return {};
    nodes.push_back(element->node);
  }
  return nodes;
}

class ValuePattern final : public ComObject<UnmodelledIUIAutomationValuePattern, IUIAutomationValuePattern> {
 public:
  explicit ValuePattern(std::string node) : ComObject("IUIAutomationValuePattern " + node), node_(std::move(node)) {}

  HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR* retVal) override {
    mustBeAlive("get_CurrentValue");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    const simulated::ProgrammedRead read = simulation().readAttribute(node_, "AXValue");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    *retVal = allocate(textOf(read));
    return *retVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  // Qt's SetValue sets the text and answers S_OK whether or not the widget
  // took it (qwindowsuiavalueprovider.cpp): a read-only editor ignores it. An
  // element no longer there is UIA_E_ELEMENTNOTAVAILABLE.
  HRESULT STDMETHODCALLTYPE SetValue(BSTR value) override {
    mustBeAlive("SetValue");
    if (shownByQt(node_) && storedFlag(node_, uia_facts::kIsReadOnly)) return S_OK;
    // A null BSTR is the empty string.
    const std::wstring_view text = value == nullptr ? std::wstring_view() : std::wstring_view(value, SysStringLen(value));
    const platform::ResultCode code =
        simulation().writeAttribute(node_, "AXValue", simulated::Value{toUtf8(text)});
    return code == platform::kCannotComplete ? hresultOf(code) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL* retVal) override {
    mustBeAlive("get_CurrentIsReadOnly");
    if (retVal == nullptr) return E_POINTER;
    const bool readOnly = shownByQt(node_) ? storedFlag(node_, uia_facts::kIsReadOnly) : modelOptions().readOnlyValues;
    *retVal = readOnly ? TRUE : FALSE;
    return S_OK;
  }

 private:
  std::string node_;
};

class InvokePattern final : public ComObject<IUIAutomationInvokePattern, IUIAutomationInvokePattern> {
 public:
  explicit InvokePattern(std::string node) : ComObject("IUIAutomationInvokePattern " + node), node_(std::move(node)) {}
  // Qt: Invoke triggers the element's action (doAction(Press), QAction::trigger);
  // on a submenu's item that opens no menu.
  HRESULT STDMETHODCALLTYPE Invoke() override {
    mustBeAlive("Invoke");
    const bool opensNothing = shownByQt(node_) && storedFlag(node_, uia_facts::kSubmenu);
    return hresultOf(simulation().performAction(node_, opensNothing ? "Invoke" : "AXPress"), true);
  }

 private:
  std::string node_;
};

// Qt's provider (qwindowsuiaexpandcollapseprovider.cpp): a menu item is
// expanded while its child 0, its QMenu, is visible (isExpanded); Collapse
// performs ShowMenu only then, and ShowMenu on an item whose menu is visible
// hides that menu (qaccessiblemenu.cpp, QAccessibleMenuItem::doAction). No
// other call hides it: Invoke on one of its items triggers the item's action
// and leaves the menu open (qmenu.cpp: _q_actionTriggered hides nothing;
// only the mouse's and the keyboard's activateAction hide the menus). A node
// of a scenario in macOS's shape is never expanded: it stands for AppKit's
// menu, which closes itself once an item is chosen.
class ExpandCollapsePattern final
    : public ComObject<IUIAutomationExpandCollapsePattern, IUIAutomationExpandCollapsePattern> {
 public:
  explicit ExpandCollapsePattern(std::string node)
      : ComObject("IUIAutomationExpandCollapsePattern " + node), node_(std::move(node)) {}
  HRESULT STDMETHODCALLTYPE Expand() override {
    mustBeAlive("Expand");
    return hresultOf(simulation().performAction(node_, "AXPress"), true);
  }
  HRESULT STDMETHODCALLTYPE Collapse() override {
    mustBeAlive("Collapse");
    const std::optional<std::string> menu = openMenu();
    if (!menu) return S_OK;  // Qt does nothing to an item that is not expanded
    const platform::ResultCode code = simulation().performAction(node_, "Collapse");
    if (code == platform::kSuccess) simulation().setHidden(*menu, true);
    return hresultOf(code, true);
  }
  HRESULT STDMETHODCALLTYPE get_CurrentExpandCollapseState(enum ExpandCollapseState* retVal) override {
    mustBeAlive("get_CurrentExpandCollapseState");
    if (retVal == nullptr) return E_POINTER;
    ++expandCollapseStateReads();
    *retVal = openMenu() ? ExpandCollapseState_Expanded : ExpandCollapseState_Collapsed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CachedExpandCollapseState(enum ExpandCollapseState*) override {
    unmodelledCall("IUIAutomationExpandCollapsePattern::get_CachedExpandCollapseState");
  }

 private:
  // The item's menu (its child 0) while it is shown, for a node Qt shows.
  std::optional<std::string> openMenu() const {
    if (!shownByQt(node_)) return std::nullopt;
    const simulated::Node* item = nodeNamed(node_);
    if (item == nullptr || item->children.empty()) return std::nullopt;
    const simulated::Node* menu = nodeNamed(item->children.front());
    if (menu == nullptr || menu->hidden) return std::nullopt;
    return item->children.front();
  }

  std::string node_;
};

class Element final : public ComObject<UnmodelledIUIAutomationElement, IUIAutomationElement> {
 public:
  Element(std::string node, bool root, std::optional<std::set<PROPERTYID>> cached, std::string application,
          std::string process, platform::ProcessId pid)
      : ComObject(root ? std::string("IUIAutomationElement (the desktop)") : "IUIAutomationElement " + node),
        node_(std::move(node)),
        root_(root),
        cached_(std::move(cached)),
        application_(std::move(application)),
        process_(process.empty() ? application_ : std::move(process)),
        pid_(pid) {}

  [[nodiscard]] const std::string& node() const { return node_; }
  [[nodiscard]] bool isRoot() const { return root_; }

  HRESULT STDMETHODCALLTYPE FindAll(enum TreeScope scope, IUIAutomationCondition* condition,
                                    IUIAutomationElementArray** found) override {
    mustBeAlive("FindAll");
    return children(scope, condition, nullptr, found);
  }

  HRESULT STDMETHODCALLTYPE FindAllBuildCache(enum TreeScope scope, IUIAutomationCondition* condition,
                                              IUIAutomationCacheRequest* cacheRequest,
                                              IUIAutomationElementArray** found) override {
    mustBeAlive("FindAllBuildCache");
    if (found != nullptr) *found = nullptr;
    const auto* request = dynamic_cast<const CacheRequest*>(cacheRequest);
    if (request == nullptr) return E_INVALIDARG;
    return children(scope, condition, &request->properties(), found);
  }

  // The menu bar under this window: the one its process's application
  // element names, where this window holds it (as a child, or as a
  // descendant); a menu bar that is no projected node (a scenario in macOS's
  // shape, whose menu bar is the application's) is found under any window.
  HRESULT STDMETHODCALLTYPE FindFirst(enum TreeScope scope, IUIAutomationCondition* condition,
                                      IUIAutomationElement** found) override {
    mustBeAlive("FindFirst");
    if (found == nullptr) return E_POINTER;
    *found = nullptr;
    if (condition == nullptr) return E_INVALIDARG;
    const ConditionFacts* facts = factsOf(condition);
    if (facts == nullptr) return E_INVALIDARG;
    if (root_ || application_.empty() || (scope != TreeScope_Children && scope != TreeScope_Descendants) ||
        facts->controlType != UIA_MenuBarControlTypeId || !facts->notSystemMenuBar || facts->systemMenuBar) {
      contractBroken(name() + "::FindFirst with a scope and condition the model does not evaluate");
    }
    const simulated::ProgrammedRead read = simulation().readAttribute(application_, "AXMenuBar");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    const auto* menuBar = read.value ? std::get_if<simulated::ElementId>(&read.value->content) : nullptr;
    // A menu bar that is not an element: nothing UI Automation could answer.
    if (menuBar == nullptr) return E_FAIL;
    bool under = true;
    if (shownByQt(menuBar->node)) {
      if (scope == TreeScope_Children) {
        const simulated::Node* window = nodeNamed(node_);
        under = window != nullptr &&
                std::find(window->children.begin(), window->children.end(), menuBar->node) != window->children.end();
      } else {
        under = node_ != menuBar->node && holds(node_, menuBar->node);
      }
      const simulated::Node* menuBarNode = nodeNamed(menuBar->node);
      under = under && menuBarNode != nullptr && !menuBarNode->hidden;
    }
    // Nothing that matches: S_OK and null.
    if (under) *found = newElement(menuBar->node, std::nullopt, {}, process_, pid_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR* retVal) override {
    mustBeAlive("get_CurrentName");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    mustNotBeRoot("get_CurrentName");
    if (modelOptions().namesTimeOut) return platform::windows_desktop::kUiaTimeout;
    const simulated::ProgrammedRead read = simulation().readAttribute(node_, "AXTitle");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    *retVal = allocate(textOf(read));
    return *retVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_CurrentControlType(CONTROLTYPEID* retVal) override {
    mustBeAlive("get_CurrentControlType");
    if (retVal == nullptr) return E_POINTER;
    *retVal = 0;
    mustNotBeRoot("get_CurrentControlType");
    const simulated::ProgrammedRead read = simulation().readAttribute(node_, "AXRole");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    *retVal = controlTypeOf(read.value ? &*read.value : nullptr);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_CurrentClassName(BSTR* retVal) override {
    mustBeAlive("get_CurrentClassName");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    mustNotBeRoot("get_CurrentClassName");
    *retVal = allocateWide(classNameOf(node_));
    return *retVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_CachedControlType(CONTROLTYPEID* retVal) override {
    mustBeAlive("get_CachedControlType");
    if (retVal == nullptr) return E_POINTER;
    mustBeCached(UIA_ControlTypePropertyId, "get_CachedControlType");
    *retVal = cachedPropertiesOf(node_).controlType;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_CachedName(BSTR* retVal) override {
    mustBeAlive("get_CachedName");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    mustBeCached(UIA_NamePropertyId, "get_CachedName");
    *retVal = allocateWide(cachedPropertiesOf(node_).name);
    return *retVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_CachedClassName(BSTR* retVal) override {
    mustBeAlive("get_CachedClassName");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    mustBeCached(UIA_ClassNamePropertyId, "get_CachedClassName");
    *retVal = allocateWide(cachedPropertiesOf(node_).className);
    return *retVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // The process of the window it was found in (UI Automation knows it from
  // the element's window, Qt answers GetCurrentProcessId()).
  HRESULT STDMETHODCALLTYPE get_CachedProcessId(int* retVal) override {
    mustBeAlive("get_CachedProcessId");
    if (retVal == nullptr) return E_POINTER;
    mustBeCached(UIA_ProcessIdPropertyId, "get_CachedProcessId");
    *retVal = static_cast<int>(pid_);
    return S_OK;
  }

  // Only the runtime identifier is asked for so (VT_I4 | VT_ARRAY); a
  // property that was not cached is a failure code (Microsoft:
  // "IUIAutomationElement::GetCachedPropertyValueEx").
  HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(PROPERTYID propertyId, VARIANT* retVal) override {
    mustBeAlive("GetCachedPropertyValue");
    if (retVal == nullptr) return E_POINTER;
    VariantInit(retVal);
    if (propertyId != UIA_RuntimeIdPropertyId) {
      contractBroken(name() + "::GetCachedPropertyValue of a property the model does not answer");
    }
    if (!cached_ || !cached_->contains(propertyId)) return platform::windows_desktop::kUiaInvalidOperation;
    SAFEARRAY* array = runtimeIdOf(node_);
    if (array == nullptr) return E_OUTOFMEMORY;
    V_VT(retVal) = VT_I4 | VT_ARRAY;
    V_ARRAY(retVal) = array;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID propertyId, VARIANT* retVal) override {
    mustBeAlive("GetCurrentPropertyValue");
    if (retVal == nullptr) return E_POINTER;
    VariantInit(retVal);
    mustNotBeRoot("GetCurrentPropertyValue");
    if (propertyId != UIA_BoundingRectanglePropertyId) {
      contractBroken(name() + "::GetCurrentPropertyValue of a property the model does not answer");
    }
    const simulated::ProgrammedRead read = simulation().readAttribute(node_, "AXSize");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    // An element with no size of its own has the empty rectangle.
    const auto* size = read.value ? std::get_if<simulated::SizeValue>(&read.value->content) : nullptr;
    const double rectangle[4] = {0, 0, size != nullptr ? size->width : 0, size != nullptr ? size->height : 0};
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 4);
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG index = 0; index < 4; ++index) {
      double element = rectangle[index];
      if (FAILED(SafeArrayPutElement(array, &index, &element))) {
        SafeArrayDestroy(array);
        return E_FAIL;
      }
    }
    V_VT(retVal) = VT_R8 | VT_ARRAY;
    V_ARRAY(retVal) = array;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) override {
    mustBeAlive("GetCurrentPatternAs");
    if (patternObject == nullptr) return E_POINTER;
    *patternObject = nullptr;
    mustNotBeRoot("GetCurrentPatternAs");
    bool value = true;
    bool expandCollapse = false;
    bool invoke = false;
    if (shownByQt(node_)) {
      value = storedFlag(node_, uia_facts::kValue);
      expandCollapse = storedFlag(node_, uia_facts::kExpandCollapse);
      invoke = storedFlag(node_, uia_facts::kInvoke);
    } else {
      const simulated::Node* node = nodeNamed(node_);
      const bool hasChildren = node != nullptr && !node->children.empty();
      expandCollapse = hasChildren;
      invoke = !hasChildren;
    }
    IUnknown* pattern = nullptr;
    if (patternId == UIA_ValuePatternId && value) {
      pattern = static_cast<IUIAutomationValuePattern*>(new ValuePattern(node_));
    } else if (patternId == UIA_ExpandCollapsePatternId && expandCollapse) {
      pattern = static_cast<IUIAutomationExpandCollapsePattern*>(new ExpandCollapsePattern(node_));
    } else if (patternId == UIA_InvokePatternId && invoke) {
      pattern = static_cast<IUIAutomationInvokePattern*>(new InvokePattern(node_));
    } else {
      return S_OK;  // not supported: S_OK and null
    }
    const HRESULT result = pattern->QueryInterface(riid, patternObject);
    pattern->Release();
    return result;
  }

  HRESULT STDMETHODCALLTYPE SetFocus() override {
    mustBeAlive("SetFocus");
    mustNotBeRoot("SetFocus");
    const platform::ResultCode code = simulation().writeAttribute(node_, "AXFocused", simulated::Value{true});
    if (code == platform::kSuccess) {
      focusedNode() = node_;
      // Qt activates the window of the widget it focuses.
      if (!process_.empty()) {
        foregroundApplication() = process_;
        foregroundPid() = pid_;
      }
    }
    return hresultOf(code);
  }

  HRESULT STDMETHODCALLTYPE get_CurrentHasKeyboardFocus(BOOL* retVal) override {
    mustBeAlive("get_CurrentHasKeyboardFocus");
    if (retVal == nullptr) return E_POINTER;
    *retVal = !root_ && node_ == focusedNode() && !modelOptions().focusWithheld ? TRUE : FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(UIA_HWND* retVal) override {
    mustBeAlive("get_CurrentNativeWindowHandle");
    if (retVal == nullptr) return E_POINTER;
    *retVal = nullptr;
    if (!root_ && isTopLevel(node_)) {
      *retVal = reinterpret_cast<UIA_HWND>(handleFor(WindowTarget{node_, 0, {}, false, {}}));
    }
    return S_OK;
  }

 private:
  // The element's children in the control view (every element Qt reports
  // is a control element), with the requested properties cached.
  HRESULT children(enum TreeScope scope, IUIAutomationCondition* condition, const std::set<PROPERTYID>* cached,
                   IUIAutomationElementArray** found) {
    if (found == nullptr) return E_POINTER;
    *found = nullptr;
    if (condition == nullptr) return E_INVALIDARG;
    const ConditionFacts* facts = factsOf(condition);
    if (facts == nullptr) return E_INVALIDARG;
    if (root_ || scope != TreeScope_Children || !facts->controlView || facts->controlType) {
      contractBroken(name() + "::FindAll with a scope and condition the model does not evaluate");
    }
    const simulated::ProgrammedRead read = simulation().readAttribute(node_, "AXChildren");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    std::vector<IUIAutomationElement*> elements;
    for (std::string& node : nodesOf(read)) {
      elements.push_back(
          newElement(std::move(node), cached != nullptr ? std::optional(*cached) : std::nullopt, {}, process_, pid_));
    }
    *found = new ElementArray(std::move(elements));
    return S_OK;
  }

  void mustNotBeRoot(const char* method) const {
    if (root_) contractBroken(std::string("IUIAutomationElement (the desktop)::") + method + " is not modelled");
  }

  void mustBeCached(PROPERTYID property, const char* method) const {
    if (!cached_ || !cached_->contains(property)) {
      contractBroken(name() + "::" + method + " of a property that was not cached with the element");
    }
  }

  std::string node_;
  bool root_;
  std::optional<std::set<PROPERTYID>> cached_;
  std::string application_;  // a top-level window's: its process's application element
  std::string process_;      // its process's application element ("" for the desktop)
  platform::ProcessId pid_;  // and its pid
};

Element* newElement(std::string node, std::optional<std::set<PROPERTYID>> cached, std::string application,
                    std::string process, platform::ProcessId pid) {
  return new Element(std::move(node), false, std::move(cached), std::move(application), std::move(process), pid);
}

class Automation final : public ComObject<UnmodelledIUIAutomation, IUIAutomation> {
 public:
  Automation() : ComObject("IUIAutomation") {}

  HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement** root) override {
    mustBeAlive("GetRootElement");
    if (root == nullptr) return E_POINTER;
    *root = new Element("", true, std::nullopt, {}, {}, 0);
    return S_OK;
  }

  // A window of the process's list (Win32: win32_model.cpp).
  HRESULT STDMETHODCALLTYPE ElementFromHandle(UIA_HWND hwnd, IUIAutomationElement** element) override {
    mustBeAlive("ElementFromHandle");
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    const auto handle = reinterpret_cast<platform::windows_desktop::WindowHandle>(hwnd);
    const WindowTarget* target = windowTarget(handle);
    if (target == nullptr || target->mainWindow || target->application.empty()) {
      contractBroken("IUIAutomation::ElementFromHandle of a handle that is no window of a process's list");
    }
    *element = newElement(target->node, std::nullopt, target->application, {}, target->pid);
    return S_OK;
  }

  // The same element: the same node (runtime identifiers name nodes here).
  HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement* el1, IUIAutomationElement* el2, BOOL* areSame) override {
    mustBeAlive("CompareElements");
    if (areSame == nullptr) return E_POINTER;
    *areSame = FALSE;
    const auto* first = dynamic_cast<const Element*>(el1);
    const auto* second = dynamic_cast<const Element*>(el2);
    if (first == nullptr || second == nullptr) return E_INVALIDARG;
    first->mustBeAlive("(compared)");
    second->mustBeAlive("(compared)");
    *areSame = first->isRoot() == second->isRoot() && first->node() == second->node() ? TRUE : FALSE;
    return S_OK;
  }

  // Two arrays of integers, compared element by element (no element is asked).
  HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* runtimeId1, SAFEARRAY* runtimeId2, BOOL* areSame) override {
    mustBeAlive("CompareRuntimeIds");
    if (areSame == nullptr) return E_POINTER;
    *areSame = FALSE;
    if (runtimeId1 == nullptr || runtimeId2 == nullptr) return E_INVALIDARG;
    const std::optional<std::vector<LONG>> first = integersOf(runtimeId1);
    const std::optional<std::vector<LONG>> second = integersOf(runtimeId2);
    if (!first || !second) return E_INVALIDARG;
    *areSame = *first == *second ? TRUE : FALSE;
    return S_OK;
  }

  // UI Automation asks the window with the keyboard focus, the foreground
  // process's, which names its focused element (Qt: the window's focus
  // widget, popup open or not; the simulated application's focused element,
  // the node last focused). The desktop's foreground process is the one whose
  // window was last brought forward or focused (foregroundApplication).
  HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(IUIAutomationCacheRequest* cacheRequest,
                                                        IUIAutomationElement** element) override {
    mustBeAlive("GetFocusedElementBuildCache");
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    const auto* request = dynamic_cast<const CacheRequest*>(cacheRequest);
    if (request == nullptr) return E_INVALIDARG;
    if (modelOptions().otherProgramFocused) {
      const std::string other = "pid:" + std::to_string(kOtherProgram);
      *element = newElement(other + "/editor", request->properties(), {}, other, kOtherProgram);
      return S_OK;
    }
    const std::string application = foregroundApplication();
    if (application.empty()) contractBroken("IUIAutomation::GetFocusedElementBuildCache before any process was in front");
    const simulated::ProgrammedRead read = simulation().readAttribute(application, "AXFocusedUIElement");
    if (read.code != platform::kSuccess) return hresultOf(read.code);
    const auto* focused = read.value ? std::get_if<simulated::ElementId>(&read.value->content) : nullptr;
    // A focus that is no element: nothing UI Automation could answer.
    if (focused == nullptr) return E_FAIL;
    *element = newElement(focused->node, request->properties(), {}, application, foregroundPid());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateCacheRequest(IUIAutomationCacheRequest** cacheRequest) override {
    mustBeAlive("CreateCacheRequest");
    if (cacheRequest == nullptr) return E_POINTER;
    *cacheRequest = new CacheRequest();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUIAutomationCondition** condition) override {
    mustBeAlive("get_ControlViewCondition");
    if (condition == nullptr) return E_POINTER;
    VARIANT yes;
    VariantInit(&yes);
    V_VT(&yes) = VT_BOOL;
    V_BOOL(&yes) = VARIANT_TRUE;
    ConditionFacts facts;
    facts.controlView = true;
    *condition = new PropertyCondition(kIsControlElement, yes, std::move(facts));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreatePropertyCondition(PROPERTYID propertyId, VARIANT value,
                                                    IUIAutomationCondition** newCondition) override {
    mustBeAlive("CreatePropertyCondition");
    if (newCondition == nullptr) return E_POINTER;
    *newCondition = nullptr;
    ConditionFacts facts;
    if (propertyId == UIA_ControlTypePropertyId) {
      // VT_I4 (Microsoft: "Automation Element Property IDs").
      if (V_VT(&value) != VT_I4) return E_INVALIDARG;
      facts.controlType = V_I4(&value);
    } else if (propertyId == UIA_AutomationIdPropertyId) {
      if (V_VT(&value) != VT_BSTR) return E_INVALIDARG;
      const std::wstring_view identifier =
          V_BSTR(&value) == nullptr ? std::wstring_view() : std::wstring_view(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
      if (identifier != L"SystemMenuBar") {
        contractBroken("IUIAutomation::CreatePropertyCondition of an AutomationId the model does not evaluate");
      }
      facts.systemMenuBar = true;
    } else if (propertyId == kIsControlElement) {
      if (V_VT(&value) != VT_BOOL) return E_INVALIDARG;
      facts.controlView = V_BOOL(&value) != VARIANT_FALSE;
    } else {
      contractBroken("IUIAutomation::CreatePropertyCondition of a property the model does not evaluate");
    }
    *newCondition = new PropertyCondition(propertyId, value, std::move(facts));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateNotCondition(IUIAutomationCondition* condition,
                                               IUIAutomationCondition** newCondition) override {
    mustBeAlive("CreateNotCondition");
    if (newCondition == nullptr) return E_POINTER;
    *newCondition = nullptr;
    if (condition == nullptr) return E_POINTER;
    const ConditionFacts* child = factsOf(condition);
    if (child == nullptr) return E_INVALIDARG;
    if (!child->systemMenuBar || child->controlView || child->controlType) {
      contractBroken("IUIAutomation::CreateNotCondition of a condition the model does not evaluate");
    }
    ConditionFacts facts;
    facts.notSystemMenuBar = true;
    *newCondition = new NotCondition(condition, std::move(facts));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateAndCondition(IUIAutomationCondition* condition1, IUIAutomationCondition* condition2,
                                               IUIAutomationCondition** newCondition) override {
    mustBeAlive("CreateAndCondition");
    if (newCondition == nullptr) return E_POINTER;
    *newCondition = nullptr;
    if (condition1 == nullptr || condition2 == nullptr) return E_POINTER;
    const ConditionFacts* first = factsOf(condition1);
    const ConditionFacts* second = factsOf(condition2);
    if (first == nullptr || second == nullptr) return E_INVALIDARG;
    ConditionFacts facts = *first;
    facts.controlView = facts.controlView || second->controlView;
    if (second->controlType) facts.controlType = second->controlType;
    facts.systemMenuBar = facts.systemMenuBar || second->systemMenuBar;
    facts.notSystemMenuBar = facts.notSystemMenuBar || second->notSystemMenuBar;
    *newCondition = new AndCondition(condition1, condition2, std::move(facts));
    return S_OK;
  }
};

}  // namespace

HRESULT createAutomation(IUIAutomation** automation) {
  if (automation == nullptr) return E_POINTER;
  *automation = nullptr;
  if (!simulation().isProcessTrusted()) return REGDB_E_CLASSNOTREG;
  *automation = new Automation();
  return S_OK;
}

}  // namespace telmon::windows_model
