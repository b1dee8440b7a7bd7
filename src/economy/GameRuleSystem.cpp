#include "economy/GameRuleSystem.h"

#include "characters/TouchRay.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "economy/AreaMoveButton.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/EffectSpawnUI.h"
#include "economy/GamePlayUI.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/TapEffectGroup.h"
#include "economy/UpgradeData.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Screen.h"
#include "runtime/GameFunction.h"
#include "services/HapticsType.h"
#include "services/TweenSystem.h"
#include "shell/SaveData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Money never wraps: a sum past the 64-bit range stops at its edge.
std::int64_t AddSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t SubtractSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

void SetText(platform::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

// "$ +" and the sum, in the int form a single gain uses ("$ +100", never "$ +100.0").
std::string PopUpText(GameStat& stat, std::int64_t amount) {
    return GameRuleSystem::dollar +
           stat.ConvertNumberTextUnit(static_cast<int>(std::clamp<std::int64_t>(
               amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

// Screen pixels per unit of the rectangle a pop-up is placed in.
float PixelsPerUnit(const platform::RectTransform& rect) {
    const platform::RectTransform* parent = rect.ParentRect();
    return parent ? parent->ComputeLayout().scale.x : 1.0f;
}

// The largest its pop makes the pop-up: 1 plus the biggest scale wave the pop state puts on
// the pop-up itself (1 without an animator).
float PeakPopScale(const platform::RectTransform& root) {
    const auto* animator = root.gameObject ? root.gameObject->GetBehaviour<platform::Animator>() : nullptr;
    if (!animator || !animator->controller) return 1.0f;
    float peak = 1.0f;
    for (const platform::AnimatorLayer& layer : animator->controller->layers)
        for (const platform::AnimatorState& state : layer.states) {
            if (state.name != GameRuleSystem::popStateName) continue;
            for (const platform::AnimatorWave& wave : state.waves)
                if (wave.target.empty())
                    peak = std::max(peak, 1.0f + wave.scale.y + std::abs(wave.scaleWave.y));
        }
    return peak;
}

// What the pop-up's letters cover on the screen at the height of its pop, wherever its pop is
// now: pop-ups kept apart by these stay apart while they pop.
platform::Rect Footprint(const MoneyEffectComponent& effect) {
    const platform::RectTransform& root = *effect.rootTransform;
    const float ppu = PixelsPerUnit(root);
    const glm::vec2 size = root.GetSize();
    const glm::vec2 centre = root.GetScreenPosition() + ppu * (glm::vec2(0.5f) - root.pivot) * size;
    glm::vec2 ink = size * ppu;
    if (effect.moneyText) {
        const platform::Rect letters = effect.moneyText->ApproximateInkRect({});
        ink = glm::vec2(letters.width, letters.height) * ppu;
    }
    ink *= PeakPopScale(root);
    return {centre.x - ink.x * 0.5f, centre.y - ink.y * 0.5f, ink.x, ink.y};
}

void ShowButton(AreaMoveButton* button, bool shown) {
    if (button && button->gameObject) button->gameObject->SetActive(shown);
}

} // namespace

void GameRuleSystem::SetupEvents() {
    gameEvent->onOneTouchBegin += [this](glm::vec3 p) { OnOneTouchBegin(p); };
    gameEvent->onOneTouchEnded += [this](glm::vec3 p) { OnOneTouchEnded(p); };
    gameEvent->onAddCharacterButtonPushed += [this] { OnAddChatacterButtonPushed(); };
    gameEvent->onIncomeUpButtonPushed += [this] { OnIncomeUpButtonPushed(); };
    gameEvent->onFinishedAreaMovement += [this](Area* area) { OnFinishAreaMovement(area); };
    gameEvent->onGetMoney += [this](int amount, glm::vec3 position) { OnGetMoney(amount, position); };
    gameEvent->onMoneyGetAnimation +=
        [this](std::int64_t amount) { MoneyGetAnimationOnRocketFireActivate(amount); };
    gameEvent->onUnlockObjectByMoney += [this](int price) { ConsumeMoney(price); };
    // An opened lock may open a neighbouring area.
    gameEvent->onUnlockObject += [this] { UpdateAreaMoveButtons(gameStat->currentArea); };
}

void GameRuleSystem::OnLoaded() {
    SetText(MoneyText(), BalanceText(gameStat->currentMoney));
    gameEvent->onFluctuateMoney.Invoke();
    getMoneyAmountOnSecond.insert(getMoneyAmountOnSecond.end(), 10, 0.0f);
    ConnectAreaMoveButtons();
}

void GameRuleSystem::OnUpdate(float deltaTime) {
    if (moneyTextAnimation && !moneyTextAnimation.Step()) moneyTextAnimation = platform::Routine();
    UpdateMoneyPerSecText(deltaTime);
    UpdateBoost(deltaTime);
    UpdateTapEffects(deltaTime);
    UpdatePopUps(deltaTime);
}

// --- Money -------------------------------------------------------------------------------------

void GameRuleSystem::OnGetMoney(int moneyAmount, glm::vec3 position) {
    const int incomeLevel = gameStat->saveData ? gameStat->saveData->incomeLevel : 0;
    const int gain = platform::TruncateToInt(static_cast<float>(moneyAmount) +
                                             gameStat->incomeUpInterval * static_cast<float>(incomeLevel));
    const std::int64_t prevMoney = gameStat->currentMoney;
    gameStat->currentMoney = AddSaturating(gameStat->currentMoney, gain);
    // Kept in 64 bits until it is read, so a burst of big gains cannot wrap the int.
    getMoneyAmountInInterval = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{getMoneyAmountInInterval} + gain,
                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    SaveMoney();
    if (!isFixedMoneyUI) moneyTextAnimation = CountupMoneyTextIE(gameStat->currentMoney, prevMoney);
    SpawnMoneyEffect(position, gain);
    gameEvent->onVribrate.Invoke(HapticsType::Light);
    gameEvent->onFluctuateMoney.Invoke();
}

void GameRuleSystem::ConsumeMoney(std::int64_t usedMoney) {
    const std::int64_t prevMoney = gameStat->currentMoney;
    // Exact in 64 bits: through a float the balance would gain or lose money past 2^24.
    gameStat->currentMoney = std::max<std::int64_t>(0, SubtractSaturating(prevMoney, usedMoney));
    SaveMoney();
    if (!isFixedMoneyUI) HandToTweens(CountupMoneyTextIE(gameStat->currentMoney, prevMoney));
    gameEvent->onFluctuateMoney.Invoke();
}

void GameRuleSystem::OnAddChatacterButtonPushed() {
    if (gameStat->addHumanData) ConsumeMoney(gameStat->addHumanData->currentMoney);
}

void GameRuleSystem::OnIncomeUpButtonPushed() {
    if (gameStat->incomeUpData) ConsumeMoney(gameStat->incomeUpData->currentMoney);
}

void GameRuleSystem::SaveMoney() {
    if (!gameStat->saveData) return;
    gameStat->saveData->money = gameStat->currentMoney;
    gameStat->SaveRecord();
}

std::string GameRuleSystem::BalanceText(std::int64_t money) const {
    // The balance is whole: below the first unit its ".0" says nothing ("250", not "250.0").
    std::string text = gameStat->ConvertNumberTextUnit(money);
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

platform::Text* GameRuleSystem::MoneyText() const {
    return gameStat->gamePlayUI ? gameStat->gamePlayUI->moneyText : nullptr;
}

void GameRuleSystem::HandToTweens(platform::Routine routine) {
    gameEvent->onTweenActivate.Invoke(routine);
}

platform::Routine GameRuleSystem::CountupMoneyTextIE(std::int64_t targetMoney, std::int64_t prevMoney) {
    float timeCount = 0.0f;
    for (bool first = true;; first = false) {
        if (!first && timeCount >= moneyUpdatePeriod) {
            SetText(MoneyText(), BalanceText(targetMoney));
            co_return;
        }
        timeCount += TweenSystem::currentFrame();
        const float progress = platform::Clamp01(timeCount / moneyUpdatePeriod);
        const float shown = static_cast<float>(prevMoney) +
                            static_cast<float>(SubtractSaturating(targetMoney, prevMoney)) * progress;
        SetText(MoneyText(), BalanceText(platform::TruncateToInt64(shown)));
        co_await platform::NextFrame{};
    }
}

void GameRuleSystem::SpawnMoneyEffect(glm::vec3 position, int money) {
    if (!gameStat->moneyEffectPrefab) return; // a scene without pop-ups
    // Retired first: the pool may hand a retired pop-up out again as this one.
    std::erase_if(shownPopUps, [](const ShownPopUp& shown) { return !StillShown(shown); });
    // One pool spawn per gain, joined or not: the pool hands out its entities in order, and the
    // replayed course depends on that order.
    Tamsel::Entity* entity = gameFunction->onSpawnEntityFromPool(gameStat->moneyEffectPrefab);
    auto* effect = entity ? entity->GetComponent<MoneyEffectComponent>() : nullptr;
    if (!effect) return;
    platform::RectTransform* root = effect->rootTransform;
    if (root && gameStat->effectSpawnUI && gameStat->effectSpawnUI->effectSpawnRootTransform)
        root->transform->SetParent(gameStat->effectSpawnUI->effectSpawnRootTransform->transform, false);
    std::optional<glm::vec2> spot;
    if (root && gameStat->mainCamera) {
        const glm::vec3 screen = gameStat->mainCamera->WorldToScreenPoint(position);
        spot = glm::vec2(screen.x, screen.y);
        root->SetScreenPosition(*spot);
    }

    ShownPopUp* joined = spot ? PopUpToJoin(*spot, PixelsPerUnit(*root)) : nullptr;
    if (!joined) {
        SetText(effect->moneyText, PopUpText(*gameStat, money)); // its size decides what it covers
        // Room above the others runs out in a busy place: then it adds into the one in its way.
        if (spot) joined = PlaceClearOfShownPopUps(*effect);
    }
    // The joined gain's own pop-up lives out its lifetime unseen.
    if (effect->moneyText) effect->moneyText->enabled = joined == nullptr;
    if (joined) {
        joined->amount = AddSaturating(joined->amount, money);
        SetText(joined->effect->moneyText, PopUpText(*gameStat, joined->amount));
        // Pops again, so the sum is seen to grow; its rise goes on.
        if (auto* animator = joined->effect->rootTransform->gameObject->GetBehaviour<platform::Animator>())
            animator->Play(popStateName, -1, 0.0f);
    } else if (spot) {
        shownPopUps.push_back({effect, *spot, root->anchoredPosition, money, popUpClock});
    }
    gameEvent->onSpawnedEntity.Invoke(entity);
}

bool GameRuleSystem::StillShown(const ShownPopUp& shown) {
    const platform::SceneObject* object = shown.effect->rootTransform->gameObject;
    return object && object->ActiveInHierarchy();
}

GameRuleSystem::ShownPopUp* GameRuleSystem::PopUpToJoin(glm::vec2 spot, float pixelsPerUnit) {
    for (ShownPopUp& shown : shownPopUps) {
        if (popUpClock - shown.openedAt >= popUpJoinWindow) continue;
        if (glm::distance(shown.spot, spot) > popUpJoinDistance * pixelsPerUnit) continue;
        return &shown;
    }
    return nullptr;
}

GameRuleSystem::ShownPopUp* GameRuleSystem::PlaceClearOfShownPopUps(MoneyEffectComponent& effect) {
    platform::RectTransform& root = *effect.rootTransform;
    const float ppu = PixelsPerUnit(root);
    if (!(ppu > 0.0f)) return nullptr;
    // A spot at the screen's edge would cut off its "$": slid in sideways, where it is read whole.
    const platform::Rect start = Footprint(effect);
    const float right = static_cast<float>(platform::Screen::width);
    if (start.width <= right) {
        if (start.x < 0.0f)
            root.anchoredPosition.x -= start.x / ppu;
        else if (start.x + start.width > right)
            root.anchoredPosition.x -= (start.x + start.width - right) / ppu;
    }
    // y only grows, so each shown pop-up moves it at most once and the walk ends.
    const float startY = root.anchoredPosition.y;
    ShownPopUp* firstInTheWay = nullptr;
    for (bool moved = true; moved;) {
        moved = false;
        const platform::Rect mine = Footprint(effect);
        for (ShownPopUp& shown : shownPopUps) {
            const platform::Rect theirs = Footprint(*shown.effect);
            if (!mine.Overlaps(theirs)) continue;
            if (!firstInTheWay) firstInTheWay = &shown;
            root.anchoredPosition.y += (theirs.y + theirs.height + popUpGap * ppu - mine.y) / ppu;
            moved = true;
            break;
        }
    }
    // A ladder of pop-ups up the screen reads no better than a stack: past the limit it joins.
    if (firstInTheWay && root.anchoredPosition.y - startY > popUpMaxLift) {
        root.anchoredPosition.y = startY;
        return firstInTheWay;
    }
    return nullptr;
}

void GameRuleSystem::UpdatePopUps(float deltaTime) {
    popUpClock += deltaTime;
    std::erase_if(shownPopUps, [](const ShownPopUp& shown) { return !StillShown(shown); });
    for (ShownPopUp& shown : shownPopUps) {
        // At one speed: a pop-up pushed above an older one never catches it up.
        const float t = platform::Clamp01((popUpClock - shown.openedAt) / popUpRiseDuration);
        shown.effect->rootTransform->anchoredPosition = shown.placed + glm::vec2(0.0f, popUpRise * t);
    }
    // Risen all the way: it stands where it is for the rest of its life.
    std::erase_if(shownPopUps, [this](const ShownPopUp& shown) {
        return popUpClock - shown.openedAt >= popUpRiseDuration;
    });
}

void GameRuleSystem::UpdateMoneyPerSecText(float deltaTime) {
    perSecCount += deltaTime;
    if (perSecCount <= 1.0f) return;
    perSecCount = 0.0f;
    float sum = 0.0f;
    for (float amount : getMoneyAmountOnSecond)
        sum += amount;
    const float average = sum / 10.0f; // ten one-second buckets
    if (!getMoneyAmountOnSecond.empty()) getMoneyAmountOnSecond.erase(getMoneyAmountOnSecond.begin());
    getMoneyAmountOnSecond.push_back(static_cast<float>(std::clamp(getMoneyAmountInInterval, 0, 999999999)));
    // Saved with the next record: what the working spots earn while the game is closed.
    if (gameStat->saveData) gameStat->saveData->lastIncomePerSecond = platform::TruncateToInt64(average);
    if (gameStat->gamePlayUI)
        SetText(gameStat->gamePlayUI->moneyPerSecText,
                DOLLAR_TEXT + gameStat->ConvertNumberTextUnit(average) + MONEY_PERSEC_TEXT);
    getMoneyAmountInInterval = 0;
}

// --- The bonus after a finished building -------------------------------------------------------

void GameRuleSystem::MoneyGetAnimationOnRocketFireActivate(std::int64_t getMoneyAmount) {
    // Paid here, in the handling of the level-up that raised it, not at the routine's first step:
    // the frame's record then holds the new level and its bonus together.
    gameStat->currentMoney = AddSaturating(gameStat->currentMoney, getMoneyAmount);
    isFixedMoneyUI = true;
    SaveMoney();
    gameEvent->onFluctuateMoney.Invoke();
    HandToTweens(MoneyGetAnimationOnRocketFireIE(getMoneyAmount));
}

platform::Routine GameRuleSystem::MoneyGetAnimationOnRocketFireIE(std::int64_t getMoneyAmount) {
    // The balance already holds the bonus; this only animates the money text towards it.
    isFixedMoneyUI = true;
    float timeCount = TweenSystem::currentFrame();
    co_await platform::NextFrame{};
    while (timeCount < 1.0f) {
        timeCount += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }

    // A template without the label still counts the balance up.
    Tamsel::Entity* entity = gameStat->bonusIncomeEffectPrefab
                                 ? gameFunction->onSpawnEntityFromPool(gameStat->bonusIncomeEffectPrefab)
                                 : nullptr;
    BonusMoneyTextEffectComponent* label =
        entity ? entity->GetComponent<BonusMoneyTextEffectComponent>() : nullptr;
    platform::Text* labelText = label ? label->text : nullptr;
    platform::Animator* animator = label ? label->animator : nullptr;
    if (label && label->rectTransform) {
        platform::Transform* moved = label->rectTransform->transform;
        if (platform::Text* moneyText = MoneyText()) moved->SetParent(moneyText->transform, true);
        moved->localScale = glm::vec3(0.0f);
        label->rectTransform->anchoredPosition = {0.0f, bonusLabelOffsetY};
    }
    SetText(labelText, "+ $" + std::to_string(getMoneyAmount));
    if (animator) animator->Play("Activate");

    timeCount = 0.0f;
    do {
        timeCount += TweenSystem::currentFrame();
        const float share = std::max(0.0f, 1.0f - timeCount / bonusCountDuration);
        const std::int64_t remaining = platform::TruncateToInt64(share * static_cast<float>(getMoneyAmount));
        SetText(labelText, "+ $" + std::to_string(remaining));
        SetText(MoneyText(), BalanceText(SubtractSaturating(gameStat->currentMoney, remaining)));
        co_await platform::NextFrame{};
    } while (timeCount < bonusCountDuration);

    SetText(labelText, "+ $0");
    if (animator) animator->Play("Disable");
    timeCount = TweenSystem::currentFrame();
    co_await platform::NextFrame{};
    while (timeCount < 1.0f) {
        timeCount += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }

    if (entity) gameEvent->onRemovedEntity.Invoke(entity);
    isFixedMoneyUI = false;
}

// --- Touches, boost and tap effects ------------------------------------------------------------

void GameRuleSystem::OnOneTouchBegin(glm::vec3 position) {
    StartBoost();
    platform::RaycastHit hit;
    if (Tamsel::Entity* entity = CastTouchRay(position, gameStat->touchableLayerMask.value, hit))
        gameEvent->onOneTouchEntityBegin.Invoke(entity, position, hit);
}

void GameRuleSystem::OnOneTouchEnded(glm::vec3 position) {
    platform::RaycastHit hit;
    Tamsel::Entity* entity = CastTouchRay(position, gameStat->putableLayerMask.value, hit);
    // Drop targets rely on an answer for every touch end, hit or not.
    gameEvent->onOneTouchEntityEnded.Invoke(entity, position, hit);
}

Tamsel::Entity* GameRuleSystem::CastTouchRay(glm::vec3 position, int layerMask,
                                             platform::RaycastHit& hit) const {
    return TouchRay::Cast(*gameStat, position, layerMask, hit);
}

void GameRuleSystem::StartBoost() {
    gameStat->currentBaseSpeed =
        std::min(gameStat->currentBaseSpeed + gameStat->speedUpInterval, gameStat->maxBaseSpeed);
    gameEvent->onStartBoost.Invoke();
}

void GameRuleSystem::UpdateBoost(float deltaTime) {
    gameStat->currentBaseSpeed = std::max(
        gameStat->defaultBaseSpeed, gameStat->currentBaseSpeed - gameStat->speedDownInterval * deltaTime);
}

void GameRuleSystem::UpdateTapEffects(float deltaTime) {
    const ResourcesData* resources = gameStat->resourceData;
    entityManager->Foreach<TapEffectGroup>([&](TapEffectGroup& group) {
        TapEffectComponent* effect = group.data1;
        effect->proceed += gameStat->tapEffectSpeedPower * deltaTime;
        if (!effect->tapEffectRenderer || !resources) return;
        effect->tapEffectRenderer->GetPropertyBlock(materialPropertyBlock);
        materialPropertyBlock.SetFloat(animationTimeParam, resources->easeOut.Evaluate(effect->proceed));
        effect->tapEffectRenderer->SetPropertyBlock(materialPropertyBlock);
    });
}

// --- Area move buttons -------------------------------------------------------------------------

void GameRuleSystem::OnClickAreaMoveButton(bool isLeft) {
    if (isAreaMoving || !gameStat->currentArea) return;
    Area* target = isLeft ? gameStat->currentArea->leftArea : gameStat->currentArea->rightArea;
    if (!IsAreaOpen(target)) return;
    if (GamePlayUI* ui = gameStat->gamePlayUI) {
        ShowButton(ui->leftAreaMoveButton, false);
        ShowButton(ui->rightAreaMoveButton, false);
    }
    isAreaMoving = true;
    gameEvent->onStartAreaMovement.Invoke(target);
}

void GameRuleSystem::OnFinishAreaMovement(Area* area) {
    gameStat->currentArea = area;
    isAreaMoving = false;
    UpdateAreaMoveButtons(area);
}

void GameRuleSystem::UpdateAreaMoveButtons(Area* area) {
    if (!area || area != gameStat->currentArea || !gameStat->gamePlayUI) return;
    GamePlayUI* ui = gameStat->gamePlayUI;
    ShowButton(ui->leftAreaMoveButton, IsAreaOpen(area->leftArea));
    ShowButton(ui->rightAreaMoveButton, IsAreaOpen(area->rightArea));
    // The arrow points the way the flight goes; the name says where it lands.
    if (ui->leftAreaMoveButton && ui->leftAreaMoveButton->text && area->leftArea)
        SetText(ui->leftAreaMoveButton->text, "< " + area->leftArea->title);
    if (ui->rightAreaMoveButton && ui->rightAreaMoveButton->text && area->rightArea)
        SetText(ui->rightAreaMoveButton->text, area->rightArea->title + " >");
}

bool GameRuleSystem::IsAreaOpen(const Area* area) {
    if (!area) return false;
    const ObjectLockComponent* lock = area->lock ? area->lock->FindComponent<ObjectLockComponent>() : nullptr;
    return !lock || !lock->isLock;
}

void GameRuleSystem::ConnectAreaMoveButtons() {
    GamePlayUI* ui = gameStat->gamePlayUI;
    if (!ui) return;
    if (ui->leftAreaMoveButton)
        ui->leftAreaMoveButton->onClickAreaMoveButton +=
            [this](AreaMoveButton*) { OnClickAreaMoveButton(true); };
    if (ui->rightAreaMoveButton)
        ui->rightAreaMoveButton->onClickAreaMoveButton +=
            [this](AreaMoveButton*) { OnClickAreaMoveButton(false); };
    // Shown only once a neighbour is open: a level of one area shows neither.
    UpdateAreaMoveButtons(gameStat->currentArea);
}
