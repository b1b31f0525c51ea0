// Registration table of the sound and media commands, and 演奏 with its
// players. Wave files play on the wave player (another wave replaces the one
// playing; failures stay silent), every other file on the media player,
// whose end notification arrives through the run's event loop.
#include "commands/sound.h"

#include <sys/stat.h>

#include <iterator>

#include "commands/sound_internal.h"
#include "engine/files_state.h"
#include "engine/modules.h"
#include "engine/tama.h"
#include "gui/model.h"
#include "sjis/convert.h"
#include "support/path.h"
#include "support/textops.h"

namespace tama {

// ---- channels ----

void TSoundChannel::Rewatch(TTamaBase& t, bool keepsAlive) {
  // A closed channel drops its watch, so the loop no longer waits on a descriptor that has no open
  // player behind it.
  if (!IsOpen()) {
    Unwatch();
    return;
  }
  Watch(t.host.Loop(), keepsAlive);
}

// Registers the player's descriptor for readability on the loop. A call with the same loop,
// descriptor and keep-alive choice as the current watch does nothing; any other call first removes
// the old watch. keepsAlive chooses loop->Watch, otherwise loop->WatchBackground.
void TSoundChannel::Watch(TEventLoop* loop, bool keepsAlive) {
  const int fd = player->Descriptor();
  if (watch_ && loop == loop_ && fd == watchedFd_ && keepsAlive == keepsAlive_) return;
  Unwatch();
  if (!loop) return;
  // The callback holds this, so the watch is removed through Unwatch (from Close or a new Watch)
  // before the channel stops dispatching.
  auto callback = [this](unsigned) { Dispatch(); };
  loop_ = loop;
  watchedFd_ = fd;
  keepsAlive_ = keepsAlive;
  watch_ = keepsAlive ? loop->Watch(fd, TEventLoop::kReadable, callback)
                      : loop->WatchBackground(fd, TEventLoop::kReadable, callback);
}

// The fields are cleared even without a loop, so the next Watch registers anew instead of matching
// a stale watch.
void TSoundChannel::Unwatch() {
  if (watch_ && loop_) loop_->Unwatch(watch_);
  watch_ = 0;
  loop_ = nullptr;
  watchedFd_ = -1;
}

void TSoundChannel::Close() {
  Unwatch();
  if (player) player->Close();
}

void TSoundChannel::Dispatch() {
  if (!player) return;
  // The loop and keep-alive choice are copied first because onEvent may close or rewatch the
  // channel, and Unwatch resets loop_.
  TEventLoop* loop = loop_;
  const bool keepsAlive = keepsAlive_;
  for (const media::IPlayer::TEvent& event : player->Take()) {
    // A handler that closed the player ends the dispatch; the rest of the taken events are
    // dropped.
    if (!IsOpen()) break;
    if (onEvent) onEvent(event);
  }
  // a player that started over on another sink has a new descriptor
  if (IsOpen() && watch_ && player->Descriptor() != watchedFd_) Watch(loop, keepsAlive);
}

// ---- the state ----

namespace {

// The media player's end of playback (and its failures while playing).
void MediaEvent(TTamaBase& t, const media::IPlayer::TEvent& event) {
  TSoundState& s = SoundState(t);
  // An error closes the media channel and does nothing more.
  if (event.kind == media::IPlayer::TEvent::kError) {
    s.media.Close();
    return;
  }
  // Rewatch with keepsAlive false moves the watch to WatchBackground, so a stopped player is still
  // watched in the background.
  if (!s.notify || s.mediaFile.empty()) {
    // nobody is told; the player stands at the end, stopped
    s.media.player->Stop();
    s.media.Rewatch(t, false);
    return;
  }
  if (s.repeat) {
    s.media.player->Seek(0, -1);
    return;
  }
  s.media.Close();
}

void WaveEvent(TTamaBase& t, const media::IPlayer::TEvent& event) {
  TSoundState& s = SoundState(t);
  // Only an end event on a looping wave starts over; an error, or an end without looping, closes
  // the wave channel.
  if (event.kind == media::IPlayer::TEvent::kEnd && s.waveLoops) {
    s.wave.player->Seek(0, -1);
    return;
  }
  s.wave.Close();
}

}  // namespace

// The state is built on first use and both channels' handlers are wired then; the lambdas keep t
// by reference, so later calls find the state through slots and get the same handlers.
TSoundState& SoundState(TTamaBase& t) {
  if (TSoundState* s = t.slots.Find<TSoundState>()) return *s;
  TSoundState& s = t.State<TSoundState>();
  s.media.onEvent = [&t](const media::IPlayer::TEvent& e) { MediaEvent(t, e); };
  s.wave.onEvent = [&t](const media::IPlayer::TEvent& e) { WaveEvent(t, e); };
  return s;
}

// Loads the media module and starts it; a failed start returns nullptr with the reason that Start
// put in error.
media::IMediaSystem* MediaSystem(std::string& error) {
  media::IMediaSystem* system = LoadModule<media::IMediaSystem>("media", error);
  if (system && !system->Start(error)) return nullptr;
  return system;
}

// Returns the name as the script sees it, and sets native only when that path is a regular file,
// otherwise clears it. A packed file is used when ExtractPackedFile gives a name; a name holding a
// colon is taken as it is, any other goes through ResolveFileName.
std::string SoundFileName(TTamaBase& t, std::string_view name, std::string& native) {
  std::string file = ExtractPackedFile(t, name);
  if (file.empty()) file.assign(name);
  if (file.find(':') == std::string::npos) file = ResolveFileName(t, file);
  native = support::NativePath(file);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) native.clear();
  return file;
}

namespace {

// The extension is compared in lower case, so "A.WAV" counts as a wave.
bool IsWave(std::string_view file) { return textops::AsciiLower(support::ExtensionPart(file)) == ".wav"; }

// The player is made once per channel and reused by every later call.
media::IPlayer* PlayerOf(TSoundChannel& channel, media::IMediaSystem& system, bool videoWindow) {
  if (!channel.player) channel.player = system.MakePlayer(videoWindow);
  return channel.player.get();
}

void Ensou(TTamaBase& t, int) {
  const std::string name = t.PopArgValue();
  TSoundState& s = SoundState(t);
  // notify stays false unless the media file opens, so after any failure an end event only stops
  // the player.
  s.notify = false;
  std::string native;
  const std::string file = SoundFileName(t, name, native);
  if (native.empty()) t.Raise("ファイル\"" + file + "\"が、ありません。");
  const std::string repeat = t.QuickWord("演奏繰り返し").Value();
  std::string error;
  media::IMediaSystem* system = MediaSystem(error);
  const bool videoWindow = !t.host.Headless();
  if (IsWave(file)) {
    // the wave call reports nothing: without the library nothing plays
    if (!system) return;
    s.wave.Close();
    // Any value but "0" loops a wave, while media repeats only on exactly "1": "2" loops a wave
    // but plays media once.
    s.waveLoops = repeat != "0";
    media::IPlayer* player = PlayerOf(s.wave, *system, videoWindow);
    // A looping wave gets a background watch, a single play a keep-alive one; a file that fails to
    // open is left silent.
    if (player->Open(native, true, false, error)) s.wave.Rewatch(t, !s.waveLoops);
    return;
  }
  if (!system) RaiseModuleMissing(t, "演奏", "media");
  s.repeat = repeat == "1";
  s.media.Close();
  s.mediaFile = file;
  media::IPlayer* player = PlayerOf(s.media, *system, videoWindow);
  // The player's message is UTF-8 and is turned into Shift-JIS for the script.
  if (!player->Open(native, true, true, error)) t.Raise(sjis::Utf8ToSjisLossy(error));
  s.notify = true;
  s.media.Rewatch(t, !s.repeat);
}

// Sets 演奏繰り返し to "1" for one Ensou call, then puts back both its value and its tag.
void KurikaeshiEnsou(TTamaBase& t, int id) {
  THashNode& word = t.QuickWord("演奏繰り返し");
  const std::string saved = word.Value();
  const std::string savedTag = word.Tag;
  word.SetValue("1");
  Ensou(t, id);
  THashNode& after = t.QuickWord("演奏繰り返し");
  after.SetValue(saved);
  after.Tag = savedTag;
}

// A playing media file is rewound, forgotten and stopped, and the wave is then left playing;
// otherwise the wave is closed. The media channel is closed in both cases.
void EnsouTeishi(TTamaBase& t, int) {
  TSoundState& s = SoundState(t);
  if (s.media.IsOpen() && s.media.player->State() == media::IPlayer::TState::kPlaying) {
    s.media.player->Seek(0, -1);
    // Without a file name MediaEvent treats any later end as unreported.
    s.mediaFile.clear();
    s.media.player->Stop();
  } else {
    s.wave.Close();
  }
  s.media.Close();
}

// Reports the media channel only; a closed channel or a closed player gives 未設定.
void EnsouJoutai(TTamaBase& t, int) {
  TSoundState& s = SoundState(t);
  const char* word = "未設定";
  if (s.media.IsOpen()) {
    switch (s.media.player->State()) {
      case media::IPlayer::TState::kClosed: break;
      case media::IPlayer::TState::kStopped: word = "停止中"; break;
      case media::IPlayer::TState::kChanging: word = "準備中"; break;
      case media::IPlayer::TState::kPaused: word = "一時停止"; break;
      case media::IPlayer::TState::kPlaying: word = "演奏中"; break;
    }
  }
  t.SetResultTagged(word, kTagString);
}

void MciSoushin(TTamaBase& t, int) {
  const std::string command = t.PopArgValue();
  // The result is emptied first, so a raise inside MciSend leaves それ empty.
  t.SetResultTagged("", kTagString);
  std::string reply = MciSend(t, command);
  t.SetResultTagged(std::move(reply), kTagString);
}

void Beep(TTamaBase& t, int) { gui::Gui(t).view->Beep(); }

}  // namespace

// Each entry holds the name, the argument pattern, the command id and its handler.
static const TCommandDef kDefs[] = {
    {"演奏", "?を", kCmdEnsou, Ensou},
    {"演奏停止", "", kCmdEnsouTeishi, EnsouTeishi},
    {"演奏状態", "", kCmdEnsouJoutai, EnsouJoutai},
    {"繰り返し演奏", "?を", kCmdKurikaeshiEnsou, KurikaeshiEnsou},
    {"MCI送信", "?を", kCmdMciSoushin, MciSoushin},
    {"BEEP", "", kCmdBeep, Beep},
};

static const TCommandFamily kFamily = {"sound", kDefs, std::size(kDefs)};

const TCommandFamily& SoundFamily() { return kFamily; }

}  // namespace tama
