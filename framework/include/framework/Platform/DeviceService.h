// Device queries and settings (memory, platform, network, screen, frame pacing, quality, sleep,
// links, quitting) and their simulation.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Orvane::Platform {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Values of the screen's sleep timeout.
namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class IDeviceService {
 public:
  virtual ~IDeviceService() = default;
  virtual int SystemMemorySize() const = 0;  // megabytes
  virtual RuntimePlatform Platform() const = 0;
  virtual NetworkReachability InternetReachability() const = 0;

  virtual int ScreenWidth() const = 0;  // current render resolution, pixels
  virtual int ScreenHeight() const = 0;
  virtual void SetResolution(int width, int height, bool fullScreen) = 0;

  virtual int TargetFrameRate() const = 0;  // -1: the platform's default
  virtual void SetTargetFrameRate(int fps) = 0;
  virtual int VSyncCount() const = 0;  // 0: off, the target frame rate paces frames
  virtual void SetVSyncCount(int count) = 0;
  virtual int QualityLevel() const = 0;
  virtual void SetQualityLevel(int level, bool applyExpensiveChanges) = 0;
  virtual int SleepTimeout() const = 0;
  virtual void SetSleepTimeout(int timeout) = 0;

  virtual void OpenURL(const std::string& url) = 0;  // outside the game
  virtual void Quit() = 0;                           // the program's own quit
};

// The desktop as the game sees it. Memory is the machine's, the platform the one compiled for,
// the network reachable, the screen 1080 x 1920; every value can be overridden. Links are only
// logged, unless launching is allowed (SetLaunchUrls, or RINGMERGE_OPEN_URLS=1 in the
// environment): then xdg-open is spawned with the link as its one argument, without a shell.
class SimulatedDevice : public IDeviceService {
 public:
  SimulatedDevice();
  static const std::vector<std::string>& QualityNames();  // the engine's quality levels

  int SystemMemorySize() const override { return memoryMb_; }
  RuntimePlatform Platform() const override { return platform_; }
  NetworkReachability InternetReachability() const override { return reachability_; }
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  void SetResolution(int width, int height, bool fullScreen) override;
  int TargetFrameRate() const override { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
  int VSyncCount() const override { return vSyncCount_; }
  void SetVSyncCount(int count) override { vSyncCount_ = count < 0 ? 0 : count > 4 ? 4 : count; }
  int QualityLevel() const override { return qualityLevel_; }
  void SetQualityLevel(int level, bool applyExpensiveChanges) override;
  int SleepTimeout() const override { return sleepTimeout_; }
  void SetSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
  void OpenURL(const std::string& url) override;
  void Quit() override;

  // --- driving the simulation ---
  void SetSystemMemorySize(int megabytes) { memoryMb_ = megabytes; }
  void SetPlatform(RuntimePlatform p) { platform_ = p; }
  void SetInternetReachability(NetworkReachability r) { reachability_ = r; }
  void SetScreenSize(int width, int height) { width_ = width, height_ = height; }  // not a resolution change
  void SetLaunchUrls(bool launch) { launchUrls_ = launch; }
  // Replaces the launcher of allowed links (tests); returns whether the link was handed over.
  void SetUrlLauncher(std::function<bool(const std::string&)> launcher) { launcher_ = std::move(launcher); }

  // --- what happened ---
  bool IsFullScreen() const { return fullScreen_; }
  int ResolutionChanges() const { return resolutionChanges_; }
  bool LastQualityChangeWasExpensive() const { return expensiveQualityChange_; }
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }  // every request

  static bool SpawnXdgOpen(const std::string& url);  // the default launcher

 private:
  int memoryMb_ = 0;
  RuntimePlatform platform_;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  int width_ = 1080, height_ = 1920;
  bool fullScreen_ = true;
  int resolutionChanges_ = 0;
  int targetFrameRate_ = -1;
  int vSyncCount_ = 1;
  int qualityLevel_ = 2;
  bool expensiveQualityChange_ = false;
  int sleepTimeout_ = SleepTimeout::SystemSetting;
  bool launchUrls_ = false;
  std::function<bool(const std::string&)> launcher_;
  std::vector<std::string> openedUrls_;
};

}  // namespace Orvane::Platform
