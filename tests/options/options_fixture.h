#pragma once
// A fresh settings record and archive session for each test, with helpers that parse
// option lists from writable copies and read back the file spec lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "engine/run_command.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"
#include "test_support.h"

namespace test {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_settings();
        set_archive_session(&session_);
        install_stderr_display();
    }
    void TearDown() override {
        set_archive_session(nullptr);
        reset_settings();
    }

    // As a newly constructed record: defaults, nothing given, counts at 0.
    static void reset_settings() {
        OptionSettings& s = option_settings();
        s.clear();
        s.alt_option_char = '/';
        s.reset_defaults();
    }

    OptionSettings& settings() { return option_settings(); }
    ArchiveSession& session() { return session_; }

    // Names the archive, as start-up does before the option list is parsed.
    void name_archive() { session_.set_archive_name("self.exe"); }

    // Writable copies that live as long as the test, as the option list must.
    char* keep(const std::string& text) {
        texts_.push_back(text);
        return texts_.back().data();
    }

    void parse(std::initializer_list<std::string> options) {
        std::vector<char*> list;
        for (const std::string& o : options) list.push_back(keep(o));
        list.push_back(nullptr);
        parse_option_list(list.data());
    }

    // The include or exclude list from its head.
    static std::vector<std::string> texts_of(const SpecNode* node) {
        std::vector<std::string> out;
        for (; node; node = node->next.get()) out.emplace_back(node->text.get());
        return out;
    }
    std::vector<std::string> includes() { return texts_of(session_.specs().include.get()); }
    std::vector<std::string> excludes() { return texts_of(session_.specs().exclude.get()); }

    static std::vector<std::string> strings_of(const char* list) {
        std::vector<std::string> out;
        string_list_walk(list, [&](const char* s) { out.emplace_back(s); });
        return out;
    }

private:
    ArchiveSession session_;
    std::deque<std::string> texts_;
};

}  // namespace test
