// Many more people than the crowd's first size: every one joins and walks, and the log stays
// quiet; a person who cannot join says so once and stands.
#include "gameplay/people/PeopleFixture.h"

namespace {

using eng::Vec3;
using S = eANIMATIONSTATE;

class CrowdTest : public PeopleFixture {
 protected:
  // A person at (x, z) walking a small loop there.
  AICreator* Walker(float x, float z) {
    AICreator* c = Creator(false, {{Point({x + 1.5f, 0, z}), S::Walk, 0.f, false},
                                   {nullptr, S::Idle, 0.5f, false},
                                   {Point({x + 1.5f, 0, z + 1.5f}), S::Run, 0.f, false}});
    c->isLoopable = true;
    c->transform().SetPosition({x, 0, z});
    return c;
  }
};

// 300 people beyond the 128 the crowd starts with.
TEST_F(CrowdTest, ThreeHundredExtraPeopleAllWalkAndTheLogStaysQuiet) {
  constexpr int kPeople = 128 + 300;
  std::vector<AICreator*> creators;
  for (int i = 0; i < kPeople; ++i)
    creators.push_back(Walker(-28.f + static_cast<float>(i % 21) * 2.7f, -28.f + static_cast<float>(i / 21) * 2.7f));
  eng::Log::Capture spawning;
  Frames(2);
  EXPECT_EQ(nav->agentCount(), static_cast<size_t>(kPeople));
  for (const eng::LogLine& l : spawning.lines())
    EXPECT_EQ(l.text.find("crowd is full"), std::string::npos) << l.text;
  std::vector<Vec3> start;
  for (AICreator* c : creators) {
    ASSERT_NE(c->createdAI(), nullptr);
    start.push_back(c->createdAI()->transform().position());
  }
  Seconds(1);
  // 180 frames of 428 people walking used to log two errors per person per frame.
  eng::Log::Capture walking;
  Seconds(3);
  EXPECT_EQ(nav->agentCount(), static_cast<size_t>(kPeople));
  int walked = 0;
  for (size_t i = 0; i < creators.size(); ++i)
    walked += glm::distance(creators[i]->createdAI()->transform().position(), start[i]) > 0.5f;
  EXPECT_EQ(walked, kPeople);
  for (const eng::LogLine& l : walking.lines()) EXPECT_EQ(l.level, eng::LogLevel::Info) << l.text;
  // What is left is the people's own notes at their route steps: a few each, not some per frame.
  EXPECT_LT(walking.lines().size(), 3u * kPeople);
}

TEST_F(CrowdTest, APersonOffTheMeshSaysSoOnceAndStands) {
  AICreator* c = Walker(45.f, 0.f);  // beyond the 60 x 60 floor
  eng::Log::Capture log;
  Frames(2);
  AIHandler* ai = c->createdAI();
  ASSERT_NE(ai, nullptr);
  const Vec3 at = ai->transform().position();
  Seconds(5);
  size_t told = 0;
  for (const eng::LogLine& l : log.lines()) told += l.text.find("NavMesh") != std::string::npos ||
                                                    l.text.find("navigation mesh") != std::string::npos;
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "'AI_Spawn' is not close enough to the navigation mesh"));
  // Placed, then its first route step: once each, not every frame.
  EXPECT_EQ(told, 2u);
  EXPECT_LT(glm::distance(ai->transform().position(), at), 0.01f);
  EXPECT_EQ(hud->Count("fail"), 0);
}

}  // namespace
