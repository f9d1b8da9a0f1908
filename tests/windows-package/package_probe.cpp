// Reads back, through the Windows API, what the launcher's package put where,
// for scripts/check-windows-package.sh. One question per run, answered as
// UTF-8 lines "name=value" on standard output:
//   PackageProbe.exe folders              LocalAppData=, RoamingAppData= and Programs= (the user's
//                                         Start-menu programs)
//   PackageProbe.exe shortcut LNK         target=, arguments=, working directory=, description=,
//                                         icon= (its file, a comma, its index)
//   PackageProbe.exe products UPGRADECODE one line per installed product of that upgrade code:
//                                         product=CODE version=V context=per-user|per-machine|unknown
//                                         icon=ITS PRODUCT ICON (Apps & features')
//   PackageProbe.exe resources EXE        its version resource's fields, activation context=created
//                                         (or failed ERROR), then manifest= and the manifest's text
//   PackageProbe.exe icon EXE ICO         writes the icon group 1 of EXE (what Explorer shows for
//                                         it) to ICO as an .ico file: its entries, then their images
// Exit status 0 when answered, 1 when the question could not be answered (why
// on standard error), 2 for bad arguments.

#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/utf_conversion.hpp"

namespace {

// Takes the length from the view, not from a terminator. The assertion guards the cast, which
// reads each wchar_t as one UTF-16 unit and would misread text where wchar_t is wider.
std::string utf8(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint16_t), "Windows' wchar_t is UTF-16");
  return telmon::platform::utf16ToUtf8({reinterpret_cast<const std::uint16_t*>(text.data()), text.size()});
}

// The name is printed with an explicit precision because a string_view need not end in a null.
void line(std::string_view name, std::wstring_view value) {
  std::printf("%.*s=%s\n", static_cast<int>(name.size()), name.data(), utf8(value).c_str());
}

// Returns the exit status 1 so that callers can report and leave in one statement. Takes HRESULTs
// and Win32 error codes alike, padded to eight hex digits: error 2 prints as 0x00000002.
int failed(const char* what, unsigned long code) {
  std::fprintf(stderr, "PackageProbe: %s failed: 0x%08lx\n", what, code);
  return 1;
}

// Needs no null check, as unique_ptr does not call its deleter for a null pointer.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using ComOwner = std::unique_ptr<T, ComRelease>;

struct TaskMemFree {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

// Balances CoInitializeEx with CoUninitialize only when it succeeded, which includes S_FALSE for a
// thread already initialised. Copying is deleted because a copy would uninitialise a second time.
struct ComApartment {
  HRESULT status = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ComApartment() = default;
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(status)) ::CoUninitialize();
  }
};

int folders() {
  for (const auto& [name, id] :
       {std::pair{"LocalAppData", &FOLDERID_LocalAppData}, std::pair{"RoamingAppData", &FOLDERID_RoamingAppData},
        std::pair{"Programs", &FOLDERID_Programs}}) {
    wchar_t* raw = nullptr;
    const HRESULT status = ::SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &raw);
    const std::unique_ptr<wchar_t, TaskMemFree> path(raw);
    if (FAILED(status)) return failed("SHGetKnownFolderPath", static_cast<unsigned long>(status));
    line(name, path.get());
  }
  return 0;
}

int shortcut(const wchar_t* file) {
  const ComApartment apartment;
  if (FAILED(apartment.status)) return failed("CoInitializeEx", static_cast<unsigned long>(apartment.status));
  IShellLinkW* rawLink = nullptr;
  HRESULT status = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&rawLink));
  const ComOwner<IShellLinkW> link(rawLink);
  if (FAILED(status)) return failed("CoCreateInstance(CLSID_ShellLink)", static_cast<unsigned long>(status));
  IPersistFile* rawFile = nullptr;
  status = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile));
  const ComOwner<IPersistFile> persisted(rawFile);
  if (FAILED(status)) return failed("QueryInterface(IPersistFile)", static_cast<unsigned long>(status));
  if (status = persisted->Load(file, STGM_READ); FAILED(status)) {
    return failed("IPersistFile::Load", static_cast<unsigned long>(status));
  }
  // As stored: no resolving, which could search the disk for a moved target.
  std::wstring text(MAX_PATH * 4, L'\0');
  const int size = static_cast<int>(text.size());
  if (status = link->GetPath(text.data(), size, nullptr, SLGP_RAWPATH); FAILED(status)) {
    return failed("IShellLinkW::GetPath", static_cast<unsigned long>(status));
  }
  line("target", text.c_str());
  if (status = link->GetArguments(text.data(), size); FAILED(status)) {
    return failed("IShellLinkW::GetArguments", static_cast<unsigned long>(status));
  }
  line("arguments", text.c_str());
  if (status = link->GetWorkingDirectory(text.data(), size); FAILED(status)) {
    return failed("IShellLinkW::GetWorkingDirectory", static_cast<unsigned long>(status));
  }
  line("working directory", text.c_str());
  if (status = link->GetDescription(text.data(), size); FAILED(status)) {
    return failed("IShellLinkW::GetDescription", static_cast<unsigned long>(status));
  }
  line("description", text.c_str());
  int index = 0;
  if (status = link->GetIconLocation(text.data(), size, &index); FAILED(status)) {
    return failed("IShellLinkW::GetIconLocation", static_cast<unsigned long>(status));
  }
  line("icon", std::wstring(text.c_str()) + L',' + std::to_wstring(index));
  return 0;
}

// A property of Windows Installer's record of a product in a context, if it has it.
bool productInfo(const wchar_t* product, MSIINSTALLCONTEXT context, const wchar_t* property, std::wstring& value) {
  value.assign(MAX_PATH * 4, L'\0');
  DWORD size = static_cast<DWORD>(value.size());
  if (::MsiGetProductInfoExW(product, nullptr, context, property, value.data(), &size) != ERROR_SUCCESS) return false;
  value.resize(size);
  return true;
}

struct Installation {
  const char* context = "unknown";
  std::wstring version;
  std::wstring icon;
};

// The context a product is installed in (Windows Installer's record, which
// Apps & features lists), and its version and icon there; "unknown" and none elsewhere.
Installation installation(const wchar_t* product) {
  for (const auto& [name, context] : {std::pair{"per-user", MSIINSTALLCONTEXT_USERUNMANAGED},
                                      std::pair{"per-machine", MSIINSTALLCONTEXT_MACHINE}}) {
    Installation found{name, {}, {}};
    if (productInfo(product, context, INSTALLPROPERTY_VERSIONSTRING, found.version)) {
      if (!productInfo(product, context, INSTALLPROPERTY_PRODUCTICON, found.icon)) found.icon.clear();
      return found;
    }
  }
  return {};
}

int products(const wchar_t* upgradeCode) {
  for (DWORD index = 0;; ++index) {
    wchar_t product[39] = {};
    const UINT status = ::MsiEnumRelatedProductsW(upgradeCode, 0, index, product);
    if (status == ERROR_NO_MORE_ITEMS) return 0;
    if (status != ERROR_SUCCESS) return failed("MsiEnumRelatedProductsW", status);
    const Installation installed = installation(product);
    std::printf("product=%s version=%s context=%s icon=%s\n", utf8(product).c_str(), utf8(installed.version).c_str(),
                installed.context, utf8(installed.icon).c_str());
  }
}

// An icon group resource and an .ico file share their header and their
// entries' first twelve bytes; the group names each image by its RT_ICON
// resource, the file gives its offset.
#pragma pack(push, 2)
struct IconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  WORD resource;
};
struct FileEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitsPerPixel;
  DWORD bytes;
  DWORD offset;
};
#pragma pack(pop)

using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&::FreeLibrary)>;

Module resourcesOf(const wchar_t* file) {
  return {::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE), &::FreeLibrary};
}

// A resource's bytes, empty when it is missing.
std::string_view resourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  const HRSRC found = ::FindResourceW(module, name, type);
  const HGLOBAL loaded = found == nullptr ? nullptr : ::LoadResource(module, found);
  const void* bytes = loaded == nullptr ? nullptr : ::LockResource(loaded);
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), ::SizeofResource(module, found)};
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A version as four 16-bit numbers, most significant first.
std::string fourNumbers(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + '.' + std::to_string(LOWORD(high)) + '.' + std::to_string(HIWORD(low)) + '.' +
         std::to_string(LOWORD(low));
}

int resources(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return failed("GetFileVersionInfoSizeW", ::GetLastError());
  std::vector<unsigned char> info(size);
  if (!::GetFileVersionInfoW(file, 0, size, info.data())) return failed("GetFileVersionInfoW", ::GetLastError());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
    return failed("VerQueryValueW(fixed file info)", ::GetLastError());
  }
  std::printf("FILEVERSION=%s\n", fourNumbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
  std::printf("PRODUCTVERSION=%s\n", fourNumbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
  std::printf("FILETYPE=%s\n", fixed->dwFileType == VFT_APP ? "application" : "other");
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  if (!::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof *translation) {
    return failed("VerQueryValueW(Translation)", ::GetLastError());
  }
  std::printf("Translation=%04x %u\n", translation->language, translation->codePage);
  wchar_t block[32] = {};
  std::swprintf(block, 32, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                              L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(block) + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
      return failed(utf8(path).c_str(), ::GetLastError());
    }
    line(utf8(name), std::wstring_view(value, length > 0 ? length - 1 : 0));
  }

  // Windows reads the manifest into an activation context when the process
  // starts; one that cannot be made stops the start ("side-by-side").
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = file;
  request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  const HANDLE context = ::CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) {
    std::printf("activation context=failed %lu\n", ::GetLastError());
  } else {
    std::printf("activation context=created\n");
    ::ReleaseActCtx(context);
  }

  const Module module = resourcesOf(file);
  if (!module) return failed("LoadLibraryExW", ::GetLastError());
  const std::string_view manifest = resourceBytes(module.get(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  if (manifest.empty()) return failed("FindResourceW(RT_MANIFEST 1)", ::GetLastError());
  std::printf("manifest=\n");
  std::fwrite(manifest.data(), 1, manifest.size(), stdout);
  std::printf("\n");
  return 0;
}

int icon(const wchar_t* file, const wchar_t* output) {
  const Module module = resourcesOf(file);
  if (!module) return failed("LoadLibraryExW", ::GetLastError());
  const std::string_view group = resourceBytes(module.get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  IconHeader header{};
  if (group.size() < sizeof header) return failed("FindResourceW(RT_GROUP_ICON 1)", ::GetLastError());
  std::memcpy(&header, group.data(), sizeof header);
  if (group.size() != sizeof header + header.count * sizeof(GroupEntry)) return failed("the icon group's size", 0);
  std::string entries, images;
  for (WORD index = 0; index < header.count; ++index) {
    GroupEntry entry{};
    std::memcpy(&entry, group.data() + sizeof header + index * sizeof entry, sizeof entry);
    const std::string_view image = resourceBytes(module.get(), MAKEINTRESOURCEW(entry.resource), RT_ICON);
    if (image.size() != entry.bytes) return failed("an icon image of the group (its RT_ICON, its size)", entry.resource);
    const auto offset = static_cast<DWORD>(sizeof header + header.count * sizeof(FileEntry) + images.size());
    const FileEntry fileEntry{entry.width,  entry.height,       entry.colours, entry.reserved,
                              entry.planes, entry.bitsPerPixel, entry.bytes,   offset};
    entries.append(reinterpret_cast<const char*>(&fileEntry), sizeof fileEntry);
    images.append(image);
  }
  const std::unique_ptr<std::FILE, FileClose> ico(::_wfopen(output, L"wb"));
  if (!ico) return failed("_wfopen", static_cast<unsigned long>(errno));
  std::fwrite(&header, sizeof header, 1, ico.get());
  std::fwrite(entries.data(), 1, entries.size(), ico.get());
  std::fwrite(images.data(), 1, images.size(), ico.get());
  return std::ferror(ico.get()) == 0 ? 0 : failed("writing the .ico", static_cast<unsigned long>(errno));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view question = argc >= 2 ? argv[1] : L"";
  if (question == L"folders" && argc == 2) return folders();
  if (question == L"shortcut" && argc == 3) return shortcut(argv[2]);
  if (question == L"products" && argc == 3) return products(argv[2]);
  if (question == L"resources" && argc == 3) return resources(argv[2]);
  if (question == L"icon" && argc == 4) return icon(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: PackageProbe.exe folders | shortcut LNK | products UPGRADECODE | resources EXE | icon EXE ICO\n");
  return 2;
}
