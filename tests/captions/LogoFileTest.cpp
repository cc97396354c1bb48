// Choosing the logo file: cleaning the "Logo" text, the file stamp and the folder search order.
#include <gtest/gtest.h>

#include "CaptionTestSupport.h"
#include "LogoFile.h"
#include "UserFolders.h"

using namespace brand;

namespace {

using captiontest::TempFolder;
using captiontest::WriteBytes;

TEST(LogoFile, CleanLogoPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"  \"/home/me/logo.png\"\r\n", "/home/me/logo.png"},
      {"'C:\\Logos\\a b.png' ", "C:\\Logos\\a b.png"},
      {"file://C:/x.png", "C:/x.png"},
      {"file:///C:/x.png", "/C:/x.png"},
      {"file://file://x.png", "file://x.png"},
      {"\n logo.png", "\n logo.png"},
      {"%20a.png", "%20a.png"},
      {" \"' \r\n", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CleanLogoPath(text), expected) << text;
}

TEST(LogoFile, StampFollowsTimeAndSize) {
  TempFolder dir;
  const std::string path = dir.File("logo.png");
  EXPECT_EQ(FileStamp(path), 0);
  EXPECT_EQ(FileStamp(""), 0);
  WriteBytes(path, "abc");
  captiontest::SetModifiedTime(path, 1000);
  EXPECT_EQ(FileStamp(path), 1000 * 1000003LL + 3 + 1);
  WriteBytes(path, "abcd");
  captiontest::SetModifiedTime(path, 1000);
  EXPECT_EQ(FileStamp(path), 1000 * 1000003LL + 4 + 1);
  captiontest::SetModifiedTime(path, 1001);
  EXPECT_EQ(FileStamp(path), 1001 * 1000003LL + 4 + 1);
}

TEST(LogoFile, SearchOrderFoldersThenNames) {
  TempFolder first, second;
  const std::vector<std::string> folders = {first.Path(), second.Path()};
  EXPECT_EQ(FindLogoInFolders(folders), "");

  WriteBytes(second.File("logo.png"), "x");
  EXPECT_EQ(FindLogoInFolders(folders), second.File("logo.png"));
  // Any match in an earlier folder beats every match in a later one.
  WriteBytes(first.File("Logo.jpg"), "x");
  EXPECT_EQ(FindLogoInFolders(folders), first.File("Logo.jpg"));
  // Within a folder the earlier name wins, even when the file is not a picture.
  WriteBytes(first.File("logo.jpeg"), "x");
  EXPECT_EQ(FindLogoInFolders(folders), first.File("logo.jpeg"));
  WriteBytes(first.File("Logo.png"), "x");
  EXPECT_EQ(FindLogoInFolders(folders), first.File("Logo.png"));
}

TEST(LogoFile, UserFoldersEndInQorFX) {
  for (const std::string& folder : UserFolders()) {
    ASSERT_GE(folder.size(), 7u);
    EXPECT_EQ(folder.substr(folder.size() - 7), "/QorFX/");
  }
  EXPECT_EQ(&UserFolders(), &UserFolders());
}

}  // namespace
