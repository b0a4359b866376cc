// Encrypted members: the password loop, its prompts, Skip and Skip All, the check byte
// from the CRC or, with a data descriptor, from the time; and real archives from zip -P.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "extract/front_end.h"
#include "extract_harness.h"

namespace {

using ::testing::ElementsAre;
using test::ZipBuilder;

// The CRC and size describe the plain text while data holds the encrypted bytes: "secret one.txt"
// is recorded as 14 bytes but stored as 26, because of the 12-byte header. Flag bit 0 marks the
// member as encrypted.
ZipBuilder encrypted_archive(const std::string& password) {
    ZipBuilder zip;
    for (const char* name : {"one.txt", "two.txt"}) {
        std::string data = std::string("secret ") + name;
        auto& m = zip.add(name, "");
        m.crc = test::crc32_of(data);
        m.crc_set = true;
        // Without a data descriptor the check byte is the top byte of the CRC, so a CRC of
        // 0xAB123456 would give 0xAB.
        m.data = test::encrypt(data, password, static_cast<uint8_t>(m.crc >> 24));
        m.uncompressed_size = static_cast<uint32_t>(data.size());
        m.flags = 1;
    }
    return zip;
}

class PasswordTest : public ::testing::Test {
protected:
    std::string write(const ZipBuilder& zip) {
        test::write_file(dir.file("e.zip"), zip.build());
        return dir.file("e.zip");
    }
    // The tests name "out" and "@pw.lst" relatively and look for them under dir, so this folder
    // has to be the current directory during the run.
    test::TempDir dir{true};
};

TEST_F(PasswordTest, WithoutThePasswordOptionMembersAreSkipped) {
    test::ScriptedFrontEnd fe;
    auto r = test::run_engine(write(encrypted_archive("pw")), {"-test"}, &fe);
    EXPECT_THAT(r.warnings(), ElementsAre("Skipping encrypted file one.txt", "Skipping encrypted file two.txt"));
    // No password option means no question either, even though a front end is there to answer.
    EXPECT_TRUE(fe.asked.empty());
}

TEST_F(PasswordTest, RightPasswordFromTheOptionList) {
    auto r = test::run_engine(write(encrypted_archive("pw")), {"-password=pw"}, nullptr, "out");
    EXPECT_EQ(r.good_count, 2);
    EXPECT_EQ(test::read_file(dir.file("out/two.txt")), "secret two.txt");
}

// A list file's password counts whole, as the option list's does: 40 characters here,
// more than the 31 that the prompt answers with.
TEST_F(PasswordTest, LongPasswordFromAListFile) {
    const std::string password = "a password of forty characters, exactly.";
    // Guards the literal: if an edit made it 31 characters or shorter, the test would pass without
    // showing that long passwords are kept whole.
    ASSERT_EQ(password.size(), 40u);
    test::write_file(dir.file("pw.lst"), "-PASSWORD=" + password + "\n");
    test::ScriptedFrontEnd fe;
    auto r = test::run_engine(write(encrypted_archive(password)), {"-test", "@pw.lst"}, &fe);
    EXPECT_THAT(r.warnings(), ElementsAre());
    EXPECT_TRUE(fe.asked.empty());
    EXPECT_EQ(r.good_count, 2);
}

// The first member uses up five answers and gets its warning; the sixth opens the second, hence
// six questions and one good member. One check byte lets about 1 wrong password in 256 through to
// the CRC check, so new wrong texts or member data may change these counts.
TEST_F(PasswordTest, FivePromptsThenIncorrectPassword) {
    test::ScriptedFrontEnd fe;
    for (int i = 0; i < 5; ++i) fe.password_answers.push_back({kPasswordTry, "wrong" + std::to_string(i)});
    fe.password_answers.push_back({kPasswordTry, "pw"});  // second member: accepted at once
    auto r = test::run_engine(write(encrypted_archive("pw")), {"-test", "-password"}, &fe);
    EXPECT_EQ(fe.asked.size(), 6u);
    EXPECT_THAT(r.warnings(), ElementsAre("Incorrect password one.txt"));
    EXPECT_EQ(r.good_count, 1);
}

// "bad" from the option is tried without a question, then "nope" and "pw" are asked for. The
// second member starts with the accepted "pw", so it asks nothing.
TEST_F(PasswordTest, AcceptedPasswordStartsTheNextMember) {
    test::ScriptedFrontEnd fe;
    fe.password_answers = {{kPasswordTry, "nope"}, {kPasswordTry, "pw"}};
    auto r = test::run_engine(write(encrypted_archive("pw")), {"-test", "-password=bad"}, &fe);
    EXPECT_EQ(fe.asked.size(), 2u);  // both for the first member
    EXPECT_EQ(r.good_count, 2);
}

// A skipped question warns with no name after the text and the next member asks again. After Skip
// All the second member is not asked about, and its warning carries its name, as when no password
// option is given.
TEST_F(PasswordTest, SkipAndSkipAll) {
    test::ScriptedFrontEnd skip;
    skip.password_answers = {{kPasswordSkip, ""}, {kPasswordSkip, ""}};
    auto r = test::run_engine(write(encrypted_archive("pw")), {"-test", "-password"}, &skip);
    EXPECT_THAT(r.warnings(), ElementsAre("Skipping encrypted file ", "Skipping encrypted file "));
    EXPECT_EQ(skip.asked.size(), 2u);

    test::ScriptedFrontEnd all;
    all.password_answers = {{kPasswordSkipAll, ""}};
    r = test::run_engine(write(encrypted_archive("pw")), {"-test", "-password"}, &all);
    EXPECT_THAT(r.warnings(), ElementsAre("Skipping encrypted file ", "Skipping encrypted file two.txt"));
    EXPECT_EQ(all.asked.size(), 1u);
}

TEST_F(PasswordTest, DataDescriptorTakesTheCheckByteFromTheTime) {
    ZipBuilder zip;
    std::string data = "described";
    auto& m = zip.add("d.txt", "");
    // Bit 0 marks encryption and bit 3 a data descriptor. The local header then carries a CRC of
    // 0, and the real one stands in the central directory.
    m.flags = 1 | 8;
    m.crc = test::crc32_of(data);
    m.crc_set = true;
    m.local_crc_override = 0;
    // The low 16 bits of dos_stamp are the time, and the check byte is their high byte: 12:30:00
    // is 0x63C0, which gives 0x63.
    m.data = test::encrypt(data, "pw", static_cast<uint8_t>(m.dos_stamp >> 8));
    m.uncompressed_size = static_cast<uint32_t>(data.size());
    auto r = test::run_engine(write(zip), {"-test", "-password=pw"});
    EXPECT_EQ(r.good_count, 1);
}

TEST_F(PasswordTest, InfoZipEncryptedArchives) {
    if (!test::have_tool("zip")) GTEST_SKIP() << "Info-ZIP zip not available";
    std::string d = dir.path();
    // -0 stores; a pipe makes zip write data descriptors (-fz-: no Zip64 records).
    ASSERT_EQ(test::run_shell("cd '" + d + "' && mkdir src && seq 1 20000 > src/n.txt && "
                              "(cd src && zip -q -0 -P s3cret ../stored.zip n.txt) && "
                              "seq 1 300 | zip -q -0 -fz- -P s3cret piped.zip - >/dev/null"),
              0);
    for (const char* name : {"stored.zip", "piped.zip"}) {
        auto right = test::run_engine(dir.file(name), {"-test", "-password=s3cret"});
        EXPECT_EQ(right.good_count, 1) << name;
        EXPECT_TRUE(right.warnings().empty()) << name;
        test::ScriptedFrontEnd fe;
        // The front end has no answers, so the first question after "other" fails is answered with
        // Skip. Only the count is checked because zip's header bytes are random: should "other"
        // match the check byte by chance, the CRC check fails the member instead, and the count is
        // still 0.
        auto wrong = test::run_engine(dir.file(name), {"-test", "-password=other"}, &fe);
        EXPECT_EQ(wrong.good_count, 0) << name;
    }
}

}  // namespace
