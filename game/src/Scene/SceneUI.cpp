#include "game/Scene/SceneUI.h"

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AudioSystem/ButtonAudioController.h"
#include "framework/Systems/AudioSystem/SoundBank.h"
#include "framework/Systems/FadeGameSystem/FadePresetPaths.h"
#include "framework/UI/UIManager.h"
#include "game/Managers/DevelopmentKeys.h"
#include "game/Managers/StatsManager.h"
#include "game/Scene/BoardMeshes.h"
#include "game/UI/ButtonElement.h"
#include "game/UI/CurrencyAnimation.h"
#include "game/UI/Effects.h"
#include "game/UI/FadeHandler.h"
#include "game/UI/GridLayout.h"
#include "game/UI/HUD.h"
#include "game/UI/MainMenu.h"
#include "game/UI/NewMerge.h"
#include "game/UI/ResultScreens.h"
#include "game/UI/StatsPanel.h"

namespace ringmerge {

using eng::Color;
using eng::Object;
using eng::RectTransform;
using eng::Vec2;
using Orvane::GameState;

namespace {

// Used both to register the template and to look it up, so the two names cannot drift apart.
constexpr const char* kButtonElementTemplate = "UI/Color Pack Button";
const Color kInk{1, 1, 1, 1};
const Color kAccent{1.f, 0.78f, 0.25f, 1};
const Color kPanel{0.09f, 0.1f, 0.16f, 0.94f};
const Color kButton{0.98f, 0.45f, 0.36f, 1};
const Color kButtonAlt{0.33f, 0.62f, 0.98f, 1};

// --- small builders ---

RectTransform* Rect(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  RectTransform* rt = eng::NewUiObject(parent->engine(), name, parent);
  // Both anchors are the same point of the parent, so the size delta is the real size and the
  // position an offset from that point. Anchor {0.5, 1} with position {0, -300} puts the pivot 300
  // units below the middle of the top edge.
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

RectTransform* Stretch(Object* parent, const std::string& name) {
  RectTransform* rt = eng::NewUiObject(parent->engine(), name, parent);
  // Anchors on opposite corners make the size follow the parent, and a zero size delta leaves no
  // margin.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  return rt;
}

eng::Text* Label(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& text,
                 int fontSize, Color color = kInk, bool blocksPointer = false) {
  RectTransform* rt = Rect(parent, name, anchor, pos, size);
  auto* t = rt->gameObject().AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  // Off unless asked for, so a caption lets the press through to the button picture under it.
  // Picture has the opposite default, because a button's own picture must catch the pointer.
  t->raycastTarget = blocksPointer;
  return t;
}

eng::Image* Picture(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    const std::string& sprite, Color color = kInk, bool blocksPointer = true) {
  RectTransform* rt = Rect(parent, name, anchor, pos, size);
  auto* img = rt->gameObject().AddComponent<eng::Image>();
  img->sprite = sprite;
  img->color = color;
  img->raycastTarget = blocksPointer;
  return img;
}

// Every button of the interface clicks when pressed.
eng::Button* Clicking(eng::Button* b) {
  // The same button is returned, so a caller can wrap AddComponent in this and go on using the
  // result.
  b->gameObject().AddComponent<Orvane::ButtonAudioController>()->SetAudioClip(Orvane::SoundBank::ButtonClick());
  return b;
}

// A button: a rounded picture with a caption; pulses when pressed unless told otherwise.
eng::Button* MakeButton(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const std::string& caption, Color color, int fontSize = 64,
                        const std::string& sprite = "button", bool pulse = true) {
  // The picture keeps its default of blocking the pointer; with that off, presses would not land
  // on the button.
  eng::Image* img = Picture(parent, name, anchor, pos, size, sprite, color);
  Object& obj = img->gameObject();
  auto* b = Clicking(obj.AddComponent<eng::Button>());
  b->targetGraphic = img;
  // Icon buttons pass an empty caption and get no label at all. The label is as large as the
  // button and centred on it, so the text has the full face to sit in.
  if (!caption.empty()) Label(&obj, "Caption", {0.5f, 0.5f}, {0, 0}, size, caption, fontSize);
  if (pulse) obj.AddComponent<ButtonAnimation>();
  return b;
}

eng::Text* CurrencyLabel(Object* parent, Vec2 anchor, Vec2 pos) {
  RectTransform* box = Rect(parent, "Currency", anchor, pos, {300, 90});
  // Taken about their centres, the coin spans 10 to 80 and the amount 90 to 290, which keeps both
  // inside the 300 wide box whatever the amount's length up to 200 units.
  Picture(&box->gameObject(), "Coin", {0, 0.5f}, {45, 0}, {70, 70}, "coin", kAccent, false);
  eng::Text* t = Label(&box->gameObject(), "Amount", {0, 0.5f}, {190, 0}, {200, 90}, "0", 56, kAccent);
  t->alignment = eng::TextAnchor::MiddleLeft;
  // Each label gets an animation component of its own, so the menu, the shop and the HUD each
  // update their copy of the amount separately.
  box->gameObject().AddComponent<CurrencyAnimation>()->text = t;
  return t;
}

// --- the colour-pack button template ---

void BuildColorPackButton(Object& root) {
  auto* rt = root.AddComponent<RectTransform>();
  rt->SetSizeDelta({300, 300});
  auto* skin = root.AddComponent<eng::Image>();
  skin->sprite = "pack";
  Clicking(root.AddComponent<eng::Button>())->targetGraphic = skin;
  auto* el = root.AddComponent<ButtonElement>();
  el->skin = skin;
  // The owned picture is the card's size at the selection's 1.1: its corners meet the card's and
  // the marker's.
  el->purchased = Picture(&root, "Purchased", {0.5f, 0.5f}, {0, 0}, {272, 272}, "pack-owned", kInk, false);
  el->purchased->gameObject().SetActive(false);
  el->selected = Picture(&root, "Selected", {0.5f, 0.5f}, {0, 0}, {300, 300}, "selected", kAccent, false);
  el->selected->gameObject().SetActive(false);
  // The index is kept for the record but not shown.
  el->index = Label(&root, "Index", {0, 1}, {40, -35}, {60, 50}, "", 30, {1, 1, 1, 0.6f});
  el->index->gameObject().SetActive(false);
  RectTransform* badge = Rect(&root, "Price", {0.5f, 0.5f}, {0, 10}, {236, 80});
  badge->gameObject().AddComponent<eng::Image>()->sprite = "badge";
  badge->gameObject().GetComponent<eng::Image>()->color = {0, 0, 0, 0.55f};
  badge->gameObject().GetComponent<eng::Image>()->raycastTarget = false;
  Picture(&badge->gameObject(), "Coin", {0, 0.5f}, {34, 0}, {46, 46}, "coin", kAccent, false);
  el->priceText = Label(&badge->gameObject(), "Amount", {0.5f, 0.5f}, {22, 0}, {150, 80}, "", 44, kAccent);
  el->priceText->alignment = eng::TextAnchor::MiddleLeft;
  el->price = &badge->gameObject();
  el->blockText = Picture(&root, "Block", {0.5f, 0.5f}, {0, 0}, {300, 300}, "block", {1, 1, 1, 0}, false);
  // Above the cover: an unaffordable pack's name stays legible.
  el->name = Label(&root, "Name", {0.5f, 0}, {0, 40}, {280, 60}, "", 40);
  el->locked = Picture(&root, "Locked", {0.5f, 0.5f}, {0, 0}, {300, 300}, "locked", kInk, false);
  Label(&el->locked->gameObject(), "Soon", {0.5f, 0}, {0, 55}, {280, 60}, "SOON", 40, {1, 1, 1, 0.55f});
  el->locked->gameObject().SetActive(false);
  Object* burst =
      eng::NewUiObject(root.engine(), "Burst", &root)->gameObject().engine().CreateObject("Particles", &root);
  auto* ps = burst->AddComponent<eng::ParticleSystem>();
  ps->burstCount = 24;
  ps->speed = 400;
  ps->lifetime = 0.7f;
  ps->color = kAccent;
  el->ps = ps;
}

// --- screens ---

// The width of the portrait column every screen is laid out in (the canvas's reference width).
constexpr float kColumnWidth = 1080;

template <class S>
S* Screen(Object* canvas, const std::string& name, GameState state) {
  // A screen is a column of the full height: the whole screen on a phone, centred in a landscape
  // window.
  RectTransform* rt = eng::NewUiObject(canvas->engine(), name, canvas);
  // Both horizontal anchors are 0.5, so the width is fixed by the size delta, while the vertical
  // ones run from 0 to 1 and make the height follow the canvas.
  rt->SetAnchors({0.5f, 0}, {0.5f, 1});
  rt->SetSizeDelta({kColumnWidth, 0});
  S* s = rt->gameObject().template AddComponent<S>();
  // S needs a state member. It is set before the screen is switched off, and the switcher that
  // reads the screens is created later still.
  s->state = state;
  // Only the menu is authored visible: a switcher created while the state already reads Menu
  // shows the screens as they were authored.
  rt->gameObject().SetActive(state == GameState::Menu);
  return s;
}

// The statistics panel that the menu's round button at the top right (open) slides in.
void BuildStatsPanel(Object* menu, eng::Button* open) {
  // Stretched over the whole menu, so its size follows the column and the panel covers everything
  // beneath it once in place.
  RectTransform* rt = Stretch(menu, "Stats Panel");
  auto* bg = rt->gameObject().AddComponent<eng::Image>();
  bg->sprite = "panel";
  bg->color = {kPanel.r, kPanel.g, kPanel.b, 1};  // opaque, as the shop's
  Object* root = &rt->gameObject();
  auto* panel = root->AddComponent<StatsPanel>();
  // The button belongs to the menu and is only lent to the panel, so it has to be created before
  // this call.
  panel->open = open;
  panel->panel = rt;
  Label(root, "Title", {0.5f, 1}, {0, -140}, {1000, 120}, "STATISTICS", 96, kAccent);
  // Addresses of the panel's own fields, so the loop can fill them. Entries pair with the captions
  // by index: both lists and the loop's 7 must change together, or a figure lands under the wrong
  // caption.
  eng::Text** figures[] = {&panel->runsStarted, &panel->runsLost,   &panel->bestScore, &panel->highestValue,
                           &panel->merges,      &panel->timePlayed, &panel->packsOwned};
  const char* captions[] = {"RUNS STARTED", "RUNS LOST",   "BEST SCORE", "HIGHEST VALUE",
                            "MERGES",       "TIME PLAYED", "PACKS OWNED"};
  for (int i = 0; i < 7; ++i) {
    // Lines are 165 apart and 135 high, leaving gaps of 30; the first is at -330 and the seventh
    // at -330 - 165 * 6 = -1320.
    const float y = -330 - 165.f * static_cast<float>(i);
    RectTransform* line = Rect(root, captions[i], {0.5f, 1}, {0, y}, {900, 135});
    auto* back = line->gameObject().AddComponent<eng::Image>();
    back->sprite = "badge";
    back->color = {1, 1, 1, 0.07f};
    back->raycastTarget = false;
    // Measured about their centres, the caption covers 40 to 460 and the value 520 to 880 of the
    // 900 wide line, so a long caption and a long figure do not meet.
    Label(&line->gameObject(), "Caption", {0, 0.5f}, {250, 0}, {420, 100}, captions[i], 44, {1, 1, 1, 0.75f})
        ->alignment = eng::TextAnchor::MiddleLeft;
    eng::Text* value = Label(&line->gameObject(), "Value", {1, 0.5f}, {-200, 0}, {360, 100}, "", 60, kAccent);
    value->alignment = eng::TextAnchor::MiddleRight;
    *figures[i] = value;
  }
  panel->close = MakeButton(root, "Back", {0.5f, 0}, {0, 150}, {440, 140}, "BACK", kButtonAlt, 60);
}

void BuildMainMenu(Object* canvas) {
  auto* menu = Screen<MainMenu>(canvas, "Main Menu", GameState::Menu);
  Object* root = &menu->gameObject();
  // Panels wait beside the column; outside it they are neither drawn nor reached.
  root->AddComponent<eng::SoftMask>()->shape = eng::MaskShape::Rectangle;
  // Every text sits above the board (a saved run shows under the menu): the title, then the best
  // score and the level side by side.
  Label(root, "Title", {0.5f, 1}, {0, -205}, {1000, 150}, "RINGMERGE", 110, kAccent);
  Label(root, "Best Caption", {0.5f, 1}, {-200, -318}, {400, 50}, "BEST", 38, {1, 1, 1, 0.7f});
  menu->bestScore = Label(root, "Best Score", {0.5f, 1}, {-200, -382}, {400, 80}, "0", 68);
  auto* level = root->AddComponent<Level>();
  level->level = Label(root, "Level", {0.5f, 1}, {200, -360}, {400, 70}, "", 48, {1, 1, 1, 0.8f});
  CurrencyLabel(root, {0, 1}, {190, -90});
  menu->play = MakeButton(root, "Play", {0.5f, 0}, {0, 470}, {560, 210}, "PLAY", kButton, 96, "button-play", false);
  menu->openShop = MakeButton(root, "Colors", {0.5f, 0}, {0, 230}, {440, 140}, "COLORS", kButtonAlt, 60);
  // Before the panels, so an open panel covers it.
  eng::Button* stats = MakeButton(root, "Stats", {1, 1}, {-110, -110}, {130, 130}, "", kButtonAlt, 40, "icon-stats");

  RectTransform* shop = Stretch(root, "Shop Panel");
  menu->shop = shop;
  auto* bg = shop->gameObject().AddComponent<eng::Image>();
  bg->sprite = "panel";
  bg->color = {kPanel.r, kPanel.g, kPanel.b, 1};  // opaque: nothing of the menu shows through
  Label(&shop->gameObject(), "Title", {0.5f, 1}, {0, -140}, {800, 120}, "COLORS", 96, kAccent);
  CurrencyLabel(&shop->gameObject(), {0, 1}, {190, -90});
  // Four buttons a row at three quarters of their size: every pack and placeholder fits between
  // the title and the back button.
  RectTransform* grid = Rect(&shop->gameObject(), "Buttons", {0.5f, 1}, {0, -250}, {1250, 1570});
  grid->SetPivot({0.5f, 1});
  grid->transform().SetLocalScale({0.75f, 0.75f, 1});
  auto* layout = grid->gameObject().AddComponent<GridLayout>();
  layout->columns = 4;
  layout->cell = {290, 290};
  layout->spacing = {30, 30};
  auto* holder = grid->gameObject().AddComponent<ButtonsHolder>();
  holder->buttonElementTemplate = eng::Resources::LoadTemplate(kButtonElementTemplate);
  menu->closeShop = MakeButton(&shop->gameObject(), "Back", {0.5f, 0}, {0, 150}, {440, 140}, "BACK", kButtonAlt, 60);
  BuildStatsPanel(root, stats);
}

void BuildHud(Object* canvas) {
  auto* hud = Screen<HUD>(canvas, "HUD", GameState::Game);
  Object* root = &hud->gameObject();
  hud->score = Label(root, "Score", {0.5f, 1}, {0, -200}, {800, 150}, "0", 120);
  Label(root, "Score Caption", {0.5f, 1}, {0, -95}, {600, 60}, "SCORE", 44, {1, 1, 1, 0.6f});
  CurrencyLabel(root, {0, 1}, {190, -90});
  auto* level = root->AddComponent<Level>();
  level->level = Label(root, "Level", {0.5f, 1}, {0, -300}, {600, 60}, "", 44, {1, 1, 1, 0.7f});

  // The drawer below the settings button: one row each for the sound switch, the vibration
  // switch (only where the device vibrates) and the home button. A row is a masked slot whose
  // switch rests hidden above it and slides down into it; the slots are scaled so that the
  // slide's 115 units show the whole switch, icon and caption.
  RectTransform* drawer = Rect(root, "Settings Drawer", {1, 1}, {-40, -195}, {0, 0});
  constexpr float kSlot = 1.3f;  // scale of a slot
  const Vec2 rowSize{360, 115};  // in slot units: 468 x 150 on the canvas
  const bool vibrates = Orvane::Platform::Haptics().Present();
  int row = 0;
  auto slot = [&](const std::string& name) {
    RectTransform* rt =
        Rect(&drawer->gameObject(), name + " Slot", {1, 1}, {0, -160.f * static_cast<float>(row++)}, rowSize);
    rt->SetPivot({1, 1});
    rt->transform().SetLocalScale({kSlot, kSlot, 1});
    rt->gameObject().AddComponent<eng::SoftMask>()->shape = eng::MaskShape::Rectangle;
    return &rt->gameObject();
  };
  // A switch or button of the drawer: the whole row takes the press; an icon on the right, its
  // caption beside it.
  auto item = [&](Object* parent, const std::string& name, const std::string& caption, const std::string& icon,
                  eng::Image** iconOut) {
    RectTransform* rt = Rect(parent, name, {0.5f, 1}, {0, 0}, rowSize);
    rt->SetPivot({0.5f, 0});
    auto* hit = rt->gameObject().AddComponent<eng::Image>();
    hit->color = {0, 0, 0, 0};  // takes presses, draws nothing
    auto* img = Picture(&rt->gameObject(), "Icon", {1, 0.5f}, {-55, 0}, {108, 108}, icon, kButtonAlt, false);
    auto* b = Clicking(rt->gameObject().AddComponent<eng::Button>());
    b->targetGraphic = img;
    Label(&rt->gameObject(), "Caption", {0, 0.5f}, {125, 0}, {230, 60}, caption, 34)->alignment =
        eng::TextAnchor::MiddleRight;
    if (iconOut) *iconOut = img;
    return rt;
  };
  eng::Image* icon = nullptr;
  RectTransform* soundBox = item(slot("Sound"), "Sound", "SOUND", "icon-sound", &icon);
  soundBox->gameObject().AddComponent<SoundButton>()->mutedIcon =
      Picture(&icon->gameObject(), "Off", {0.5f, 0.5f}, {0, 0}, {108, 108}, "icon-cross", kButton, false);
  hud->sound = soundBox;
  if (vibrates) {
    RectTransform* vibroBox = item(slot("Vibration"), "Vibration", "VIBRATION", "icon-vibration", &icon);
    vibroBox->gameObject().AddComponent<VibrationButton>()->turnedOffVibrationIcon =
        Picture(&icon->gameObject(), "Off", {0.5f, 0.5f}, {0, 0}, {108, 108}, "icon-cross", kButton, false);
    hud->vibro = vibroBox;
  }
  hud->home = item(slot("Home"), "Home", "HOME", "icon-home", nullptr)->gameObject().GetComponent<eng::Button>();

  // How to play, on a new player's first run; it takes no presses from the board.
  RectTransform* hint = Rect(root, "First Run Hint", {0.5f, 0}, {0, 210}, {1000, 270});
  Picture(&hint->gameObject(), "Back", {0.5f, 0.5f}, {0, 0}, {1000, 270}, "panel",
          {kPanel.r, kPanel.g, kPanel.b, 0.85f}, false);
  const char* lines[] = {"TAP to launch the slice", "Equal numbers merge and double",
                         "No room on the outer ring ends the run"};
  for (int i = 0; i < 3; ++i)
    Label(&hint->gameObject(), std::string("Hint ") + std::to_string(i + 1), {0.5f, 0.5f},
          {0, 80 - 80.f * static_cast<float>(i)}, {960, 70}, lines[i], i == 0 ? 48 : 42, i == 0 ? kAccent : kInk);
  auto* hintComponent = hint->gameObject().AddComponent<FirstRunHint>();
  hintComponent->group = hint->gameObject().AddComponent<eng::CanvasGroup>();
  hintComponent->group->alpha = 0;
  hintComponent->group->blocksRaycasts = false;
  hintComponent->due = FirstRunHint::DueAtLoad();
  hud->settings = MakeButton(root, "Settings", {1, 1}, {-110, -110}, {130, 130}, "", {0.25f, 0.27f, 0.36f, 1}, 40,
                             "icon-settings", false);
  hud->settingsUp = hud->settings->GetComponent<eng::Image>();
}

void BuildNewMerge(Object* canvas, eng::Engine& e) {
  auto* popup = Screen<NewMerge>(canvas, "New Merge", GameState::NewMatch);
  Object* root = &popup->gameObject();
  Object* dim = e.CreateObject("New Merge Dim");
  dim->transform().SetPosition({0, 4, -1.5f});
  auto* dimRenderer = dim->AddComponent<eng::MeshRenderer>();
  dimRenderer->mesh = meshes::Quad(60, 60);
  dimRenderer->material().color = {0, 0, 0, 0};
  popup->bg = dimRenderer;
  RectTransform* body = Rect(root, "Popup", {0.5f, 0.5f}, {0, 60}, {860, 900});
  body->gameObject().AddComponent<eng::Image>()->sprite = "panel";
  // Opaque: the board stays behind the card.
  body->gameObject().GetComponent<eng::Image>()->color = {kPanel.r, kPanel.g, kPanel.b, 1};
  popup->popUp = &body->transform();
  popup->NewMatch = Label(root, "Title", {0.5f, 0.5f}, {0, 620}, {900, 160}, "NEW MERGE!", 104, kAccent);
  popup->valueSlice =
      Picture(&body->gameObject(), "Value Slice", {0.5f, 0.5f}, {0, 190}, {560, 340}, "slice", kInk, false);
  popup->NewMatchAmount = Label(&body->gameObject(), "Value", {0.5f, 0.5f}, {0, 175}, {760, 220}, "", 150);
  Label(&body->gameObject(), "Earned", {0.5f, 0.5f}, {0, -40}, {700, 70}, "YOU EARNED", 48, {1, 1, 1, 0.7f});
  popup->amount = Label(&body->gameObject(), "Amount", {0.5f, 0.5f}, {155, -140}, {380, 120}, "", 96, kAccent);
  popup->amount->alignment = eng::TextAnchor::MiddleLeft;
  Picture(&popup->amount->gameObject(), "Coin", {0.5f, 0.5f}, {-250, 0}, {80, 80}, "coin", kAccent, false);
  popup->next = MakeButton(&body->gameObject(), "Next", {0.5f, 0.5f}, {0, -330}, {520, 160}, "CONTINUE", kButton, 64,
                           "button", false);

  Object* confetti = Rect(canvas, "Confetti", {0.5f, 1}, {0, -300}, {10, 10})
                         ->gameObject()
                         .engine()
                         .CreateObject("Confetti Burst", canvas);
  auto* ps = confetti->AddComponent<eng::ParticleSystem>();
  ps->burstCount = 60;
  ps->speed = 900;
  ps->lifetime = 1.4f;
  ps->color = kAccent;
  confetti->AddComponent<NewMergeConfetti>()->ps = ps;
}

void BuildLevelFailed(Object* canvas) {
  auto* s = Screen<LevelFailed>(canvas, "Level Failed", GameState::LevelFailed);
  Object* root = &s->gameObject();
  s->back = Picture(root, "Dim", {0.5f, 0.5f}, {0, 0}, {4000, 4000}, "", {0, 0, 0, 0});
  s->lose = Label(root, "Title", {0.5f, 0.5f}, {0, 560}, {1000, 180}, "GAME OVER", 120, kButton);
  RectTransform* figures = Rect(root, "Result", {0.5f, 0.5f}, {0, 150}, {900, 600});
  s->figures = &figures->transform();
  Object* f = &figures->gameObject();
  Picture(f, "Card", {0.5f, 0.5f}, {0, 20}, {860, 600}, "panel", {kPanel.r, kPanel.g, kPanel.b, 1},
          false);  // the board's labels stay behind
  Label(f, "Score Caption", {0.5f, 0.5f}, {0, 240}, {600, 70}, "SCORE", 48, {1, 1, 1, 0.7f});
  s->score = Label(f, "Score", {0.5f, 0.5f}, {0, 130}, {800, 150}, "0", 140);
  s->newBest = Label(f, "New Best", {0.5f, 0.5f}, {0, 10}, {700, 80}, "NEW BEST!", 60, kAccent);
  s->best = Label(f, "Best", {0.5f, 0.5f}, {0, -90}, {800, 80}, "BEST 0", 56, {1, 1, 1, 0.85f});
  Picture(f, "Coin", {0.5f, 0.5f}, {-75, -200}, {70, 70}, "coin", kAccent, false);
  s->coins = Label(f, "Coins", {0.5f, 0.5f}, {145, -200}, {340, 90}, "+0", 60, kAccent);
  s->coins->alignment = eng::TextAnchor::MiddleLeft;
  s->tryAgain = Label(root, "Try Again", {0.5f, 0.5f}, {0, -230}, {900, 90}, "Try again?", 64);
  s->retry = MakeButton(root, "Retry", {0.5f, 0.5f}, {0, -420}, {520, 180}, "RETRY", kButton, 80);
  s->home = MakeButton(root, "Home", {0.5f, 0.5f}, {0, -630}, {400, 130}, "HOME", kButtonAlt, 60);
}

void BuildLevelComplete(Object* canvas) {
  auto* s = Screen<LevelComplete>(canvas, "Level Complete", GameState::LevelComplete);
  Object* root = &s->gameObject();
  // As on the failed screen, an oversized clear picture created first, so that it lies behind the
  // rest.
  s->backGround = Picture(root, "Dim", {0.5f, 0.5f}, {0, 0}, {4000, 4000}, "", {0, 0, 0, 0});
  s->win = Label(root, "Title", {0.5f, 0.5f}, {0, 320}, {1000, 180}, "LEVEL COMPLETE", 96, kAccent);
  s->score = Label(root, "Score Caption", {0.5f, 0.5f}, {0, 160}, {800, 80}, "SCORE", 56);
  // Blank until the screen has a score to show; the caption above it is fixed text.
  s->scoreAmount = Label(root, "Score", {0.5f, 0.5f}, {0, 40}, {800, 140}, "", 110);
  s->nextLevel = MakeButton(root, "Next Level", {0.5f, 0.5f}, {0, -220}, {560, 180}, "NEXT LEVEL", kButton, 72);
}

void BuildSpareScreens(Object* canvas) {
  // The screen of the Shop state, separate from the shop panel inside the menu, which opens
  // without needing a state of its own.
  auto* shop = Screen<Shop>(canvas, "Shop Screen", GameState::Shop);
  shop->back = MakeButton(&shop->gameObject(), "Back", {0.5f, 0}, {0, 150}, {440, 140}, "BACK", kButtonAlt, 60);
  // Has no content and only gives the Settings state a screen for the switcher to collect.
  Screen<NoneState>(canvas, "Empty Screen", GameState::Settings);
}

}  // namespace

void RegisterUITemplates() {
  // The builder is passed as a function under the shared name.
  eng::Resources::RegisterTemplate(kButtonElementTemplate, {"Color Pack Button", &BuildColorPackButton});
}

void BuildSceneUI(eng::Engine& e) {
  DevelopmentKeys::Register();
  Object* canvasObj = e.CreateObject("Canvas");
  // The whole portrait layout fits every window; a wider one shows it as a centred column.
  canvasObj->AddComponent<eng::Canvas>()->SetScaleMode(eng::CanvasScaleMode::Expand);
  BuildMainMenu(canvasObj);
  BuildHud(canvasObj);
  BuildNewMerge(canvasObj, e);
  BuildLevelFailed(canvasObj);
  BuildLevelComplete(canvasObj);
  BuildSpareScreens(canvasObj);
  canvasObj->AddComponent<StatsRecorder>();
  canvasObj->AddComponent<
      RunPayoutSaver>();  // the run's payouts, kept with the run  // the run events' figures, on an object that is always active
  // The switcher last: its creation collects the screens and writes Menu.
  canvasObj->AddComponent<Orvane::UIManager>();
  // Every scene opens by uncovering the screen.
  e.CreateObject("Scene Fade")->AddComponent<FadeHandler>()->fadeTemplate =
      eng::Resources::LoadTemplate(Orvane::FadePresetPaths::AlphaFade);
}

}  // namespace ringmerge
