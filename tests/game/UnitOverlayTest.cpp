#include <gtest/gtest.h>

#include <vector>

#include "platform/Tween.h"
#include "support/UnitFixture.h"

using namespace cf;

namespace {
class UnitOverlayTest : public UnitFixture {};
}  // namespace

TEST_F(UnitOverlayTest, TheBarStartsHiddenAndFollowsOnlyDamageAndHealing) {
    UnitNumbers s;
    s.health = 50;
    s.exp = {1, 100};
    auto* unit = MakeUnit("BlueUnit", {0, 0}, s);
    auto* enemy = MakeUnit("RedUnit", {1, 0});
    Frames(1);
    auto* bar = unit->HealthBar->GetComponent<WorldSlider>();
    EXPECT_FALSE(unit->HealthBar->activeFlag());
    unit->stats()->CurrentHealth = 37;
    unit->stats()->TakeHealing(unit->stats(), 0.f);  // a heal of nothing still reports
    EXPECT_FLOAT_EQ(bar->value, 0.74f);

    // A level-up raises the maximum but leaves the bar until the next change.
    enemy->stats()->CurrentHealth = 1;
    SeedRoll(50);
    unit->stats()->TakeDamage(enemy->stats(), 100);
    ASSERT_EQ(unit->stats()->GetMaxHealthValue(), 60);
    EXPECT_FLOAT_EQ(bar->value, 0.74f);
    unit->stats()->TakeBurningDamage(1);
    EXPECT_FLOAT_EQ(bar->value, 0.6f);
}

TEST_F(UnitOverlayTest, NumbersTakeTheSharedSortingCounterWhichWrapsAfterAThousand) {
    Frames(1);
    SceneObject* number = GameObjectPool::Get()->GetFromPool("DamageFont");
    ASSERT_NE(number, nullptr);
    auto* font = number->GetComponent<DamageFontUI>();
    std::vector<int> orders;
    for (int i = 0; i < 1002; ++i) {
        font->SetFontValue(i, 6, {0, 0}, Color::White(), 0.f);
        orders.push_back(font->DamageFont()->sortingOrder);
    }
    for (int i = 0; i <= 1000; ++i) ASSERT_EQ(orders[static_cast<size_t>(i)], i);
    EXPECT_EQ(orders[1001], 0);  // the 1002nd
    EXPECT_EQ(DamageFontUI::SortingOrder, 1);
}

TEST_F(UnitOverlayTest, ANumberPopsUpRisesFadesAndGoesBackToThePool) {
    Frames(1);
    GameObjectPool* pool = GameObjectPool::Get();
    size_t queued = pool->QueuedCount("DamageFont");
    SceneObject* number = pool->GetFromPool("DamageFont");
    auto* font = number->GetComponent<DamageFontUI>();

    // Its three draws from the cosmetic stream, in order: the sideways scatter, the height, the
    // size. The game's stream is left alone.
    Random::InitState(11);
    float dx = Random::Cosmetic().Range(-0.5f, 0.5f);
    float dy = Random::Cosmetic().Range(1.f, 2.f);
    float scale = Random::Cosmetic().Range(1.2f, 1.4f);
    const int gameNext = Random::Range(0, 1 << 30);
    Random::InitState(11);
    font->SetFontValue(42, 4, {2, 3}, Color(0, 1, 0, 1), 0.5f);
    EXPECT_EQ(Random::Range(0, 1 << 30), gameNext);
    WorldText* text = font->DamageFont();
    EXPECT_EQ(text->text, "42");
    EXPECT_EQ(text->fontSize, 4.f);
    Vector3 start = number->transform().position();
    EXPECT_FLOAT_EQ(start.x, 2 + dx);
    EXPECT_FLOAT_EQ(start.y, 3 + dy);
    EXPECT_EQ(start.z, 0.f);
    EXPECT_EQ(number->transform().localScale().x, 0.f);

    // The whole three-second sequence runs on an out-back curve: a third of the time in, the
    // timeline is already at 3 * OutBack(1/3) = 2.87 s.
    const float timeline = 3.f * EaseValue(Ease::OutBack, 1.f / 3.f);
    ASSERT_GT(timeline, 2.f);
    Frames(50);  // one second: grown, risen by one, the fade (1 s to 3 s) nearly done
    EXPECT_NEAR(number->transform().localScale().x, scale, 1e-3f);
    EXPECT_NEAR(number->transform().position().y, start.y + 1.f, 1e-3f);
    EXPECT_NEAR(text->color.a, 1.f - EaseValue(Ease::OutQuad, (timeline - 1.f) / 2.f), 1e-3f);
    EXPECT_LT(text->color.a, 0.05f);
    Frames(50);  // two: overshooting past the end, still out
    EXPECT_NEAR(number->transform().position().y, start.y + 1.f, 1e-3f);
    EXPECT_TRUE(number->activeFlag());
    Frames(51);  // three: faded out and handed back under the template's name
    EXPECT_FALSE(number->activeFlag());
    EXPECT_EQ(pool->QueuedCount("DamageFont"), queued);

    // Taken again, it shows fully and grows from nothing once more.
    SceneObject* again = pool->GetFromPool("DamageFont");
    while (again != number) again = pool->GetFromPool("DamageFont");
    font->SetFontValue(7, 6, {0, 0}, Color::White(), 0.f);
    EXPECT_EQ(text->color.a, 1.f);
    EXPECT_EQ(number->transform().localScale().x, 0.f);
}

TEST_F(UnitOverlayTest, ANewNumberTakesTheOldestOneOutOnlyOnceItShowsNothing) {
    UnitNumbers s;
    s.health = 100;
    auto* burning = MakeUnit("BlueUnit", {0, 0}, s);
    Frames(1);
    GameObjectPool* pool = GameObjectPool::Get();
    const size_t queued = pool->QueuedCount("DamageFont");
    SceneObject* first = pool->GetFromPool("DamageFont");
    first->GetComponent<DamageFontUI>()->SetFontValue(1, 6, {0, 0}, Color::White(), 0.f);
    Frames(10);
    SceneObject* second = pool->GetFromPool("DamageFont");
    second->GetComponent<DamageFontUI>()->SetFontValue(2, 6, {0, 0}, Color::White(), 0.f);
    EXPECT_EQ(DamageFontUI::OutCount(), 2u);
    EXPECT_EQ(DamageFontUI::FadedNumber(), nullptr);  // both still show

    // A little past 1.1 s the first shows nothing any more, the second still does.
    Frames(47);
    EXPECT_LT(first->GetComponent<WorldText>()->color.a, 1e-4f);
    EXPECT_GT(second->GetComponent<WorldText>()->color.a, 1e-3f);
    EXPECT_EQ(DamageFontUI::FadedNumber(), first);

    // A hit now shows its number on that copy, from the start, and takes none from the pool.
    const size_t queuedNow = pool->QueuedCount("DamageFont");
    burning->stats()->TakeBurningDamage(4);
    EXPECT_EQ(burning->stats()->newFont.get(), first);
    EXPECT_EQ(first->GetComponent<WorldText>()->text, "4");
    EXPECT_EQ(first->GetComponent<WorldText>()->color.a, 1.f);
    EXPECT_EQ(first->transform().localScale().x, 0.f);
    EXPECT_EQ(pool->QueuedCount("DamageFont"), queuedNow);
    EXPECT_EQ(DamageFontUI::OutCount(), 2u);
    EXPECT_EQ(DamageFontUI::FadedNumber(), nullptr);  // the second is not that old yet

    // Its three seconds start again with the new number; then both are back.
    Frames(140);
    EXPECT_TRUE(first->activeFlag());
    Frames(20);
    EXPECT_FALSE(first->activeFlag());
    EXPECT_FALSE(second->activeFlag());
    EXPECT_EQ(DamageFontUI::OutCount(), 0u);
    EXPECT_EQ(pool->QueuedCount("DamageFont"), queued);
}
