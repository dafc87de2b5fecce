#pragma once

#include "cli/render_command.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ramivex {

// What one in-process run of the renderer printed and returned.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder per test, removed afterwards (folders a test made read-only included), with
// the definition file "fractal.rvl" in it. In arguments and expected texts, "{dir}" stands for
// the folder and "{file}" for the definition.
class RenderTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.emplace("ramivex-render");
        ASSERT_TRUE(folder_->Made());
        dir_ = folder_->Path();
        file_ = (dir_ / "fractal.rvl").string();
    }

    void TearDown() override { folder_.reset(); }

    static void WriteFile(const std::filesystem::path& path, std::string_view bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Writes the lines as a definition file: CR LF after every line.
    void WriteDefinition(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        WriteFile(file_, text);
    }

    std::string Expand(std::string text) const
    {
        for (const auto& [placeholder, value] :
            { std::pair<std::string, std::string> { "{file}", file_ },
                { "{dir}", dir_.string() } }) {
            for (auto at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + value.size()))
                text.replace(at, placeholder.size(), value);
        }
        return text;
    }

    RunResult Run(
        const std::vector<std::string>& args, const RendererEnvironment& environment = {}) const
    {
        std::vector<std::string> expanded;
        for (const auto& arg : args)
            expanded.push_back(Expand(arg));
        std::ostringstream out;
        std::ostringstream err;
        RunResult result;
        result.status = RunRenderer(expanded, out, err, environment);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    std::optional<testing::ScratchFolder> folder_;
    std::filesystem::path dir_;
    std::string file_;
};

} // namespace ramivex
