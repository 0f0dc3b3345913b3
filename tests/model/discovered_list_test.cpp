#include "model/discovered_list.h"

#include <gmock/gmock.h>

#include "model/connection_store.h"
#include "support/qt/test_profile.h"

namespace zerb {
namespace {

using namespace entry_key;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kAccount[] = "u@example.test";
constexpr char kPeer[] = "u@example.test/pc";

class Discovered : public testing::Test {
 protected:
  Discovered() { list_.loadSavedConnections(kAccount); }

  // For each entry, these values joined by "|".
  std::vector<std::string> rows(std::initializer_list<const char*> keys) {
    std::vector<std::string> result;
    for (const EntryPtr& entry : list_.entries()) {
      QStringList values;
      for (const char* key : keys) values.append((*entry)[key]);
      result.push_back(values.join('|').toStdString());
    }
    return result;
  }
  bool announce(const QString& text, const QString& from = kPeer) {
    return list_.applyPresence(from, text, 1240);
  }

  test::TestProfile profile_;
  DiscoveredList list_;
};

TEST_F(Discovered, PresenceMakesAnEntryForEachPortAndKeepsWhatTheUserEntered) {
  for (const char* unfit : {"", "online,m,Desk,3389", "online,0,Desk,3389,"})
    EXPECT_FALSE(announce(unfit)) << unfit;
  EXPECT_TRUE(announce("online,,,,,1.0.0.66"));
  EXPECT_THAT(list_.entries(), IsEmpty());

  announce("online,m,Desk,3389,5900,WIN-2.1.8,1");
  announce("online,n,Attic,,5901", "u@example.test/attic");
  EXPECT_THAT(rows({kNickname, kIsVnc, kRdpPort, kVncPort, kCompanionVersion, kDoCompression}),
              ElementsAre("Desk|YES||5900|WIN-2.1.8|0", "Desk|NO|3389||WIN-2.1.8|1",
                          "Attic|YES||5901|UNKNOWN|0"));

  list_.entries()[1]->set(kUsername, "ada");
  announce("online,m,Study,3390,", "u@example.test/restarted");
  announce("offline");
  EXPECT_THAT(rows({kNickname, kUsername, kConnectionStatus, kHost, kPort}),
              ElementsAre("Desk||offline|127.0.0.1|1240", "Study|ada|online|127.0.0.1|1240",
                          "Attic||online|127.0.0.1|1240"));
}

TEST_F(Discovered, OnlyTheFirstFieldTellsTheState) {
  const std::pair<const char*, const char*> cases[] = {
      {"online,m,offline backup,3389,", "online|"},
      {"away (lunch),m,connected tv,3389,", "away (lunch)|"},
      {"connected(Ada's (old) pad),m,Desk,3389,", "connected(Ada's (old) pad)|Ada's (old) pad"},
      {"connected,m,Desk (1),3389,", "connected|"},
      {"connected(,m,Desk,3389,", "connected(|"},
  };
  for (const auto& [text, expected] : cases) {
    announce(text);
    EXPECT_THAT(rows({kConnectionStatus, kConnectedClient}), ElementsAre(expected));
  }
}

TEST_F(Discovered, EachAccountHasItsOwnStoredList) {
  announce("connected(pad),m,Desk,3389,");
  list_.entries()[0]->set(kPassword, "pw");
  list_.saveConnections();
  list_.loadSavedConnections("other@example.test");
  EXPECT_THAT(list_.entries(), IsEmpty());
  announce("online,n,Attic,3389,");
  list_.saveConnections();

  list_ = {};
  list_.saveConnections();  // a run without a sign-in
  list_.loadSavedConnections(kAccount);
  EXPECT_THAT(rows({kNickname, kPassword, kConnectionStatus, kConnectedClient, kPort}),
              ElementsAre("Desk|pw|offline||1234"));

  list_.deleteConnections();
  list_ = {};
  list_.loadSavedConnections(kAccount);
  EXPECT_THAT(rows({kNickname, kPassword}), ElementsAre("Desk|"));

  list_.erase();
  list_.saveConnections();
  EXPECT_FALSE(
      ConnectionManagerHelper::getUserDataFromDatastore(store_key::kDiscoveredComputers).isValid());
}

}  // namespace
}  // namespace zerb
