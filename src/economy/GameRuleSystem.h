#pragma once

#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Shader.h"
#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class Area;
class MoneyEffectComponent;

namespace platform {
struct RaycastHit;
class Text;
} // namespace platform

namespace Tamsel {
class Entity;
}

// Owns the player's money: earning, spending, the money texts and pop-ups, the bonus after a
// finished building. Also turns one-finger touches into touches on entities, keeps the tap boost,
// animates tap effects and holds the area move operation.
class GameRuleSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr const char* dollar = "$ +";
    static constexpr const char* DOLLAR_TEXT = "$ ";
    static constexpr const char* MONEY_PERSEC_TEXT = " / s";
    static constexpr float moneyUpdatePeriod = 0.5f; // seconds of a count-up
    // Where the bonus label starts, below the money text it is moved under (UI units).
    static constexpr float bonusLabelOffsetY = -170.0f;
    // Seconds the bonus label takes to count down while the money text counts up to the balance.
    static constexpr float bonusCountDuration = 4.0f;

    // Gains this close on the screen (canvas units) and this soon after a pop-up opened add into
    // it, so spots paying fast read as one sum instead of a smear of stacked texts.
    static constexpr float popUpJoinDistance = 40.0f;
    static constexpr float popUpJoinWindow = 0.6f;
    // A pop-up rises this far (canvas units) over this many seconds; one it would cover is
    // pushed up past it with this gap, and one at the screen's edge slides in.
    static constexpr float popUpRise = 56.0f;
    static constexpr float popUpRiseDuration = 1.2f;
    static constexpr float popUpGap = 4.0f;
    static constexpr float popUpMaxLift = 160.0f;      // canvas units: a few pop-ups high
    static constexpr const char* popStateName = "Pop"; // the pop-up's animator state

    static inline const int animationTimeParam = platform::Shader::PropertyToID("_AnimateTime");

    platform::Routine moneyTextAnimation; // the count-up of the last gain; empty when none
    bool isAreaMoving = false;
    std::vector<float> getMoneyAmountOnSecond;             // last ten one-second intervals, oldest first
    platform::MaterialPropertyBlock materialPropertyBlock; // reused for every tap effect
    bool isFixedMoneyUI = false;                           // a bonus routine drives the money text
    float perSecCount = 0.0f;
    int getMoneyAmountInInterval = 0;

    // A money pop-up on the screen that still rises. Only the pop-ups read this, never the balance.
    struct ShownPopUp {
        MoneyEffectComponent* effect = nullptr;
        glm::vec2 spot{0.0f};    // screen pixels of the gain that opened it
        glm::vec2 placed{0.0f};  // its anchored position before the rise
        std::int64_t amount = 0; // what it shows
        float openedAt = 0.0f;   // on popUpClock
    };
    std::vector<ShownPopUp> shownPopUps; // oldest first
    float popUpClock = 0.0f;             // seconds of play, for the pop-ups only

    void SetupEvents() override;
    void OnLoaded() override;
    void OnUpdate(float deltaTime) override;

    void OnOneTouchBegin(glm::vec3 position);
    void OnOneTouchEnded(glm::vec3 position);
    void OnAddChatacterButtonPushed();
    void OnIncomeUpButtonPushed();
    void OnGetMoney(int moneyAmount, glm::vec3 position);
    void ConsumeMoney(std::int64_t usedMoney);
    // Adds and saves the bonus at once; the routine it starts animates only the money text.
    void MoneyGetAnimationOnRocketFireActivate(std::int64_t getMoneyAmount);

    // The press of an area move button (left, true; right, false): flies to that open neighbour.
    void OnClickAreaMoveButton(bool isLeft);
    void OnFinishAreaMovement(Area* area);
    // Shows each button exactly when its neighbour of `area` exists and is open.
    void UpdateAreaMoveButtons(Area* area);
    // Open: the area has no lock, or its lock entity has no ObjectLockComponent or one that is
    // unlocked. A null area is not open.
    static bool IsAreaOpen(const Area* area);

    platform::Routine CountupMoneyTextIE(std::int64_t targetMoney, std::int64_t prevMoney);
    platform::Routine MoneyGetAnimationOnRocketFireIE(std::int64_t getMoneyAmount);
    void SpawnMoneyEffect(glm::vec3 position, int money);
    void UpdateMoneyPerSecText(float deltaTime);
    void StartBoost();
    void UpdateBoost(float deltaTime);
    void UpdateTapEffects(float deltaTime);
    // Raises the shown pop-ups and forgets those that retired or stopped rising.
    void UpdatePopUps(float deltaTime);

private:
    // False once the pool took the pop-up back (its object switched off).
    static bool StillShown(const ShownPopUp& shown);
    // A fresh pop-up near the screen point that a gain there adds into, or null.
    ShownPopUp* PopUpToJoin(glm::vec2 spot, float pixelsPerUnit);
    // Pushes a new pop-up up past every shown one its letters would cover; when that would lift
    // it past popUpMaxLift it stays and the first pop-up in its way is given back, for the gain to
    // join.
    ShownPopUp* PlaceClearOfShownPopUps(MoneyEffectComponent& effect);
    // The entity whose collider the ray through a screen point hits first, or null; `hit` is
    // empty when nothing was hit.
    Tamsel::Entity* CastTouchRay(glm::vec3 position, int layerMask, platform::RaycastHit& hit) const;
    // Mirrors the balance into the saved record and writes it.
    void SaveMoney();
    platform::Text* MoneyText() const;
    // The balance as the money text shows it: the number text without a bare ".0".
    std::string BalanceText(std::int64_t money) const;
    void HandToTweens(platform::Routine routine);
    // Wires both area move buttons to OnClickAreaMoveButton and sets them for the current area.
    void ConnectAreaMoveButtons();
};
