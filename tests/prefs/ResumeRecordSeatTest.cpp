// A resume record is found by the address the client is pointed at (a cluster's front
// door) and names the server that holds the seat: the front door's own when the seat is
// there, as a record written before seats were told apart reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/net/ResumeRecord.h"
#include "platform/prefs/FilePreferences.h"

namespace gb {
namespace {

TEST(ResumeRecordSeatTest, TheSeatsServerIsKeptBesideTheFrontDoorItWasFoundThrough) {
  const auto dir = std::filesystem::temp_directory_path() / ("gb_seat_record_" + std::to_string(getpid()));
  const std::string secret(32, '\x2a');
  {
    FilePreferences prefs(dir);
    ResumeRecord{"door.example:7350", secret, "1.0", "room-server.example:7351"}.Store(prefs);
  }
  {
    FilePreferences prefs(dir);  // as the next process reads it
    EXPECT_FALSE(ResumeRecord::Load(prefs, "room-server.example:7351").has_value()) << "found by the front door";
    const auto back = ResumeRecord::Load(prefs, "door.example:7350");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->SeatAddress(), "room-server.example:7351");
    EXPECT_EQ(back->secret, secret);

    ResumeRecord::Forget(prefs);
    EXPECT_FALSE(prefs.HasKey("Resume.Seat"));
    EXPECT_FALSE(ResumeRecord::Load(prefs, "door.example:7350").has_value());

    // A seat on the server connected to is kept without a seat of its own (as records
    // were written before), and reads back as there.
    ResumeRecord{"door.example:7350", secret, "1.0", "door.example:7350"}.Store(prefs);
    EXPECT_FALSE(prefs.HasKey("Resume.Seat"));
    EXPECT_EQ(ResumeRecord::Load(prefs, "door.example:7350")->SeatAddress(), "door.example:7350");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace gb
