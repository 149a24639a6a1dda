#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quaverly {

class TrackTable;

// What a plan read of a file's audio, kept for its Old File cell's tooltip.
struct FileAudio {
  int64_t durationMs = 0;
  int bitrateKbps = 0, sampleRate = 0, channels = 0;
  bool variableBitrate = false, known = false;
  std::string encoder;
};

// The track grid's cells, read from and written to the TrackTable itself, so that a
// table of many thousand rows is held once: row r of the model is data row r + 1 of the
// table, its heading row the model's header. Besides the text, a cell may carry a mark
// (a tag value cut to fit, drawn in its colour with the reason in its tooltip), and the
// Old File cell what was read of its file's audio.
class TrackGridModel : public QAbstractTableModel {
public:
  explicit TrackGridModel(TrackTable& tracks, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // An edit keeps its first line, and the bytes of a cell whose text it leaves as shown.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The table's rows changed as a whole (a listing, a fill): the grid shows them anew,
  // without their marks.
  void showRows();
  // The marks of an earlier check go; `cut` holds the new ones by cell, `audio` the audio
  // facts by row.
  void setMarks(std::unordered_map<int, QString> cut, std::vector<FileAudio> audio);
  static int cellKey(int row, int column);

private:
  bool holds(const QModelIndex& index) const;

  TrackTable& tracks_;
  int rows_ = 0;  // as last shown: the table may change before the grid is told
  std::unordered_map<int, QString> cut_;  // by cellKey
  std::vector<FileAudio> audio_;         // by row
};

}  // namespace quaverly
