#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

// run.csv read back: one vector of numbers per column, row i of every column is second i.
struct RunTable {
    std::vector<std::string> names;
    std::map<std::string, std::vector<double>> columns;

    static RunTable Parse(const std::string& text) {
        RunTable t;
        std::istringstream in(text);
        std::string line;
        bool header = true;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            std::istringstream cells(line);
            std::string cell;
            for (size_t i = 0; std::getline(cells, cell, ','); ++i) {
                if (header)
                    t.names.push_back(cell);
                else if (i < t.names.size())
                    t.columns[t.names[i]].push_back(std::stod(cell));
            }
            header = false;
        }
        return t;
    }

    bool Has(const std::string& name) const { return columns.count(name) > 0; }
    const std::vector<double>& operator[](const std::string& name) const { return columns.at(name); }
    size_t Rows() const { return columns.empty() ? 0 : columns.begin()->second.size(); }
    // The first second at which the column rises above its value at second 0, or -1.
    long FirstRise(const std::string& name, double by = 1.0) const {
        const auto& c = columns.at(name);
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i] >= c[0] + by) return static_cast<long>(i);
        return -1;
    }
};
