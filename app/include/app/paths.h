// Where the running binary finds what ships with it. Everything is looked up from the binary's
// own location, never from the current directory.
#pragma once
#include <string>

namespace ringmerge::app {

// The folder of the running binary (from /proc/self/exe), symbolic links resolved; "" when the
// system does not tell.
std::string ExecutableDir();

// Where an installed binary keeps its settings assets, relative to its own folder
// (e.g. "../share/ringmerge/resources").
std::string InstalledResourcesRelative();

// The settings-asset folder for a binary in exeDir: the override when given; else the installed
// layout beside the binary when it holds the assets; else, for a binary inside buildDir (the
// build tree it was compiled in, tests included), sourceResources. "" when none applies.
std::string ResolveResourceDir(const std::string& override, const std::string& exeDir, const std::string& buildDir,
                               const std::string& sourceResources);

// ResolveResourceDir for this binary, with the folders it was built with.
std::string FindResourceDir(const std::string& override);

// A module the binary loads (a shared object named fileName), for a binary in exeDir: in the
// installed module folder (InstalledModulesRelative() from the binary's folder), else beside the
// binary (the build folder). "" when neither holds it.
std::string InstalledModulesRelative();  // e.g. "../lib/ringmerge"
std::string ResolveModule(const std::string& fileName, const std::string& exeDir);
std::string FindModule(const std::string& fileName);  // ResolveModule for this binary

// A new folder of this process's own under the temporary folder ($TMPDIR, else /tmp), named
// prefix-XXXXXX; "" with why set (the folder named and what is wrong with it) when none can be made.
std::string MakeTempFolder(const std::string& prefix, std::string& why);

}  // namespace ringmerge::app
