#pragma once

#include <string>

namespace orvane {

/// The file names of the swipe's exported pictures. Workspace identifiers and display UUIDs
/// come from the model (and a checkpoint file a user can edit), while the folder is one a
/// client names: a name part never holds a "/" or starts with a ".", each put as "_", so
/// every name stays a plain file of that folder. Pure.
namespace PreviewExportName {
/// "<workspace>-<first 8 characters of the display UUID>-captured.png" (or "-composed").
std::string workspacePicture(const std::string& workspaceID, const std::string& displayUUID,
                             bool composed);
/// "wallpaper-<first 8 characters of the display UUID>.png".
std::string wallpaper(const std::string& displayUUID);
}  // namespace PreviewExportName

}  // namespace orvane
