#pragma once
// What sort of file a name denotes, from its extension alone; the file is never opened.
// Pure functions over fixed lists; no state.

#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

enum TFileKind : int {
  fkUnknown = 0,
  fkImage = 1,
  fkIconContainer = 2,
  fkAudio = 4,
  fkVideo = 8,
  fkText = 16,
};

// Each list is one text; every entry is followed by one blank, the last one included.
extern const std::string_view kImageExtList;
extern const std::string_view kIconContainerExtList;
extern const std::string_view kAudioExtList;
extern const std::string_view kVideoExtList;
extern const std::string_view kTextExtList;
extern const std::string_view kIconFileExtList;  // files that serve as their own icon

bool IsImageFile(std::string_view name);
bool IsIconContainerFile(std::string_view name);
bool IsAudioFile(std::string_view name);
bool IsVideoFile(std::string_view name);
bool IsTextFile(std::string_view name);
bool IsIconFile(std::string_view name);

int GetFileKind(std::string_view name);
std::string GetFileTypeDescription(std::string_view name);

// The extensions associated by a full installation, in order, each with its description.
struct DefaultAssociation {
  std::string_view ext;
  std::string_view description;
};
const std::vector<DefaultAssociation>& InstallAssociations();

// The image, audio, video and icon-container lists concatenated and split at blanks; entries
// that the lists hold twice come twice.
std::vector<std::string> UninstallExtensions();

}  // namespace pixolet
