#pragma once
#include <string>
#include <vector>

namespace quaverly {

struct NfoDetails {  // the values at creation; releaseDate empty until stamped
  std::string releaseName = "Artist - Title", supplier = "may be you     ", ripper = "can be you",
              packager = "must be you", genre = "Dance", releaseDate, format = "MP3 128kb";
  std::vector<std::string> releaseNotes{"Enjoy this great release!", "",
                                        "Made with Quaverly by tallow_k !"};
};

std::string ReleaseDateStamp(const std::string& dateText);
NfoDetails createNfoDetails();  // the values above, releaseDate stamped from TodayShortDate()

}  // namespace quaverly
