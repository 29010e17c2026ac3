/*
 * Holds the gallery's fixed tables as file-local vectors, handed out by const reference, and the
 * rules that turn the save into what the gallery shows. chapterProgress first folds the save's
 * 1-based chapter flags into 0-based cleared and game-over arrays. The track, picture and
 * character unlock functions read only those arrays, while title and golem rules read the save or
 * its statistics directly. Each unlock function walks its array size (kTrackCount and so on) and
 * indexes the matching table, so table order is the index order used everywhere, and each table
 * must hold at least that many entries. The evaluation helpers map a page, card and difficulty to
 * a stage-record row and count the pages.
 */
#include "menus/gallery/gallery_tables.h"

#include <algorithm>
#include <cstring>

namespace gallery {

namespace {

// clang-format off
const std::vector<ChapterEntry> kChapters = {
    {"第一章", "Beyond of Finale"},
    {"第二章", "Bee Careful"},
    {"第三章", "Tea Party"},
    {"第四章", "Tracer"},
    {"第五章", "The Queen of Heart"},
    {"第六章", "Enemy  "},
    {"第七章", "Punishment"},
    {"第八章", "Black Knights"},
    {"第九章", "The King of Darkness"},
    {"第十章", "Time Spiral"},
    {"第十章アナザー", "Otherwise"},
    {"最終章", "Brindlewick"},
};

// Twelve entries, matching kTitleCount; an entry's index is the index of its flag in the save's
// titleFlags.
const std::vector<TitleEntry> kTitles = {
    {"ひとりでできるもん",
     {"ステージ１・難易度不問", "ゴーレム生成無しでクリア"},
     {"無茶してみたいお年頃。"}},
    {"僕の唯一のともだち",
     {"ステージ１　HEAD以上", "ゴーレム生成1体でクリア"},
     {"あたしたち、ズッ友だょ。"}},
    {"クリスタルマスター",
     {"ステージ・難易度不問", "結界魔法のみで全敵撃破"},
     {"俺に任せろー！"}},
    {"ピタゴラクリスタル",
     {"ステージ・難易度不問", "１回の結界魔法のみでステージクリア"},
     {"一発入魂"}},
    {"クリスタルブレイカー",
     {"ステージ・難易度不問", "結界魔法最大ダメージ30以上"},
     {"ちょっとやり過ぎちゃった？"}},
    {"ペムリン無双",
     {"ステージ・難易度不問", "ペムリンの通常攻撃のみで全敵撃破"},
     {"たまにはいいとこ見させて。"}},
    {"ゴーレムクリエイター",
     {"全ステージ累計", "ゴーレムを5種類以上生成"},
     {"仲間が増えるよ！", "やったねペムリンちゃん！"}},
    {"ゴーレムエキスパート",
     {"全ステージ累計", "ゴーレムを7種類以上生成"},
     {"ペムリン軍ここに誕生。"}},
    {"究極はすぐそばに",
     {"最終章", "？？？？ゴーレムを生成"},
     {"しまぱん、それはアルティメット。"}},
    {"ゴーレムマスター",
     {"全ステージ累計", "全種類のゴーレムを生成"},
     {"ようやくのぼりはじめたばかり", "だからな。このはてしなく遠い", "ゴーレム坂をよ…"}},
    {"つくってあそぼ",
     {"ステージ・難易度不問", "１ステージ内でゴーレムを", "１０体以上生成"},
     {"よぉし、どっちのゴーレムが", "最後まで生き残るか競争だ！"}},
    {"私が死んでも・・・",
     {"ステージ・難易度不問", "１ステージ内でゴーレムを", "７体以上破壊される"},
     {"ゴーレムだって、痛いんだよ？"}},
};

// Twenty-two entries, matching kTrackCount. Each name is also the file name that trackPath builds,
// and chapter is the 0-based gallery chapter whose clear opens the track, or kAlways, as for the
// first three.
const std::vector<TrackEntry> kTracks = {
    {"Brindlewick", "ぺるの", -1,
     {"使用箇所：タイトル画面", "このゲームを作るにあたって、", "一番最初に作ったペムリンの世界の", "イメージ曲です。"}},
    {"Pemlin without memory", "velkorin", -1,
     {"使用箇所：PV", "サークル「Mossgate」で一番最初に", "作った曲です。後半の徐々に盛り", "上がる感じはお気に入りです。"}},
    {"旅路はいずこに", "velkorin", -1,
     {"使用箇所：ステージセレクト画面", "チェンバロはリアルタイム入力で", "打ち込んでます。ピアノとは勝手", "が違って、やりにく･･･いや、", "面白い。"}},
    {"森のテーマ", "ぺるの", 0,
     {"使用箇所：ノベルパート森の中", "森の中で次々と面倒事に巻き", "込まれるペムリン。クラリネットが", "ペムリンのため息のごとく一層", "気だるさを引き出してくれます(笑"}},
    {"戦いは突然に", "ぺるの", 0,
     {"使用箇所：一章、二章戦闘時", "ドタバタ感を演出できるよう", "作りました。", "戦闘曲といっても木管が中心で", "軽めに軽めに。"}},
    {"青き小さな語り部", "velkorin", 1,
     {"使用箇所：二章、コレクション画面", "イングリッシュホルンで変わった", "雰囲気になってくれました。", "マシロみたいに説明好きなキャラ", "クターは好きですね。"}},
    {"お茶会への誘い", "velkorin", 2,
     {"使用箇所:第三章ノベルパート", "優雅、というより怪しさ全開な", "感じを心がけました。", "ピアノを使い出すとバシバシ作曲", "が進む。"}},
    {"決死戦", "velkorin", 2,
     {"使用箇所：第三章、第四章の戦闘", "戦闘楽曲で一番最初に書いた曲で", "す。すーぐにピアノに頼ってしま", "う癖があるのでなるべく使わない", "つもりが結局使ってます（笑）"}},
    {"黒月の溜息", "velkorin", 3,
     {"使用箇所：第四章ノベルパート", "ジャックはロリに非ず。", "このキャラを愛しすぎて、曲も何", "度も作り直しました。", "溜息を吐くジャック最高。"}},
    {"月とトランプ達の演舞", "velkorin", 3,
     {"使用箇所：第四章戦闘時", "ＰＥＭＬＩＮでは極力電子楽器は使", "わない方針だったけど、例外とな", "った一曲です。怪しい感じは保て", "ているかなと。"}},
    {"迷い森の逃走劇", "velkorin", 1,
     {"使用箇所：慌しいシーン等", "最初の4小節だけで幾度もの挫折", "を味わった曲でしたが、最終的に", "ピアノさんを登場させてお気に入", "りの曲に仕上がりました。"}},
    {"女王の城にようこそ", "velkorin", 4,
     {"使用箇所：ハートの女王の城", "気品ってなんだろうって考えた時", "何も思い浮かばなさ過ぎて、", "気がついたらできあがってた曲で", "す。ずんちゃっちゃ。"}},
    {"鈍足のハート兵隊", "velkorin", 4,
     {"使用箇所：ハートの兵隊登場時", "兵隊さんの重い足取りをファゴット",
      "とチューバで描いてみました。",
      "のっしのっしと歩く感じが出て",
      "いれば嬉しいです。"}},
    {"急ぐハート兵隊", "velkorin", 4,
     {"使用箇所：ハートの兵隊登場時", "テンポ変えるだけで変わるなー、", "とか当たり前なことで感動。", "もっと早くしても良かったかなと", "思わないでも無いです。"}},
    {"忍び寄る足音", "velkorin", 7,
     {"使用箇所：急いでるシーン", "ゲーム制作終盤に作った曲でした。", "やっぱりピアノは色々できて便利。", "もとい好きです。もう少し激しく", "しても良かったかな。"}},
    {"黒き月の護り人", "velkorin", 8,
     {"使用箇所：第七章戦闘時", "最もお気に入りの１曲です。", "ちょっと哀愁を含んだ曲は作りや", "すく、まとめやすい。楽曲名が", "中二くさいって言わないで。"}},
    {"進撃の刻", "velkorin", 6,
     {"使用箇所：第八章戦闘時", "ヴァイオリンでかっこいいことを", "したくて、ＭＩＤＩ弄りに凄い時", "間を掛けたものの、もっとできた", "なーと。精進精進。"}},
    {"臨戦態勢", "velkorin", 8,
     {"使用箇所：第九章戦闘時", "パイプオルガンを生で聴きに行き", "たいなーって思いながら作りまし", "た。もっと低音強くしたいけど、", "強くすると音割れががが。"}},
    {"月映", "velkorin", 8,
     {"使用箇所：第九章ジャック登場時", "「黒き月の護り人」のアレンジで", "す。9章の戦闘はパイプオルガンの", "重い感じなので、オルゴールで", "ふんわり仕上げました。"}},
    {"麗しき寵愛の女王", "velkorin", 9,
     {"使用箇所：第十章戦闘時", "もっとも苦労した１曲です。本当", "苦労した。。オルゴールの戦闘曲", "での有効利用は悩んだ末、今の形", "になりました。"}},
    {"最終決戦", "velkorin", 11,
     {"使用箇所：最終章戦闘時", "楽器使いすぎじゃね？と思う。", "今でも思う。でも、きちんとフル", "オーケストラを使い切って作った", "初めての曲です。"}},
    {"Dreamin' Pemlin", "velkorin", 11,
     {"使用箇所：エンディング", "ただでさえＫＥＹの高い曲を上手", "に歌いこなして頂き、", "綺麗な曲に成長してくれました！"}},
};

// Fifteen entries, matching kPictureCount. pictureUnlocks indexes the flags with chapter directly,
// so every chapter here must lie in 0..11, and kAlways is not allowed.
const std::vector<PictureEntry> kPictures = {
    {"水たまりに映るペムリン.png", "水たまりに映るペムリン.png", UNLOCK_BY_CLEAR, 0},
    {"1章.png", "ゲームオーバー第1章.png", UNLOCK_BY_GAME_OVER, 0},
    {"2章.png", "ゲームオーバー第2章.png", UNLOCK_BY_GAME_OVER, 1},
    {"3章.png", "ゲームオーバー第3章.png", UNLOCK_BY_GAME_OVER, 2},
    {"4章.png", "ゲームオーバー第4章.png", UNLOCK_BY_GAME_OVER, 3},
    {"5章.png", "ゲームオーバー第5章.png", UNLOCK_BY_GAME_OVER, 4},
    {"6章.png", "ゲームオーバー第6章.png", UNLOCK_BY_GAME_OVER, 5},
    {"ミリアとジャック.png", "miria_jack.png", UNLOCK_BY_CLEAR, 6},
    {"7章.png", "ゲームオーバー第7章.png", UNLOCK_BY_GAME_OVER, 6},
    {"8章.png", "ゲームオーバー第8章.png", UNLOCK_BY_GAME_OVER, 7},
    {"9章.png", "ゲームオーバー第9章.png", UNLOCK_BY_GAME_OVER, 8},
    {"10章.png", "ゲームオーバー第10章.png", UNLOCK_BY_GAME_OVER, 9},
    {"10章another.png", "ゲームオーバー第10章アナザー.png", UNLOCK_BY_GAME_OVER, 10},
    {"最終章.png", "ゲームオーバー最終章.png", UNLOCK_BY_GAME_OVER, 11},
    {"エンディング.png", "エンディング.png", UNLOCK_BY_CLEAR, 11},
};

// Sixteen entries, matching kCharacterCount; only the first uses kAlways, and the rest open when
// their gallery chapter is cleared.
const std::vector<CharacterEntry> kCharacters = {
    {"ペムリン", -1,
     {"16歳", "人間", "結晶魔法", "ゴーレム生成"},
     {"本作の主人公。記憶を失い、", "森の中で倒れていた。", "外見は少女にしか見えないが、", "自分を美男子だと言っている。"}},
    {"ジャック", 3,
     {"15歳", "影竜族", "氷魔法", "再生魔法"},
     {"かつて魔王と互角に渡り合った", "シャドードラゴン族、族長の娘。", "小さい頃は泣き虫で、ペムリンに", "よく助けてもらっていた。"}},
    {"骨ウサギ", 0,
     {"不明", "不死", "ひっかき攻撃", ""},
     {"死んだウサギが森の魔力で蘇り", "凶暴・巨大化したもの。", "人を襲い、魔力を吸収する。", "群れにはボスも存在する。"}},
    {"マシロ", 1,
     {"220歳", "青虫", "家作り", "エロ本集め"},
     {"帽子の中に住む長生きな青虫。", "人見知りで、話すのは苦手。", "最近はひたすらエロ本しか", "読んでいないという噂も。"}},
    {"ハチ", 1,
     {"不明", "ハチ", "蜂蜜集め", "パトロール"},
     {"マッドハッターが飼っているハチ。", "帽子に住んでいるもの、巨大化", "したものが居るが、いずれも知能は", "高くない。"}},
    {"マッドハッター", 2,
     {"200歳程度", "魔族", "争い事の傍観", "闇魔法"},
     {"蜂の姿をした貴族の悪魔。", "人を騙し、争い事を起こしては", "それを眺め、紅茶を楽しむ。", "骨ウサギの蜂蜜漬けが大好物。"}},
    {"ハリネズミ", 2,
     {"150歳程度", "魔族", "ズタズタの刑", "ボコボコの刑"},
     {"元は街の荒くれ者だったが、", "マッドハッターに雇われ、用心棒を", "している。見た目からは想像し難い", "腕力を持っている。"}},
    {"ミリア", 2,
     {"不明", "チェシャ猫", "悪戯", "面白いこと全般"},
     {"ペムリンに助言をした謎の女の子。", "悪戯好きで、面白そうなことが", "あると、近くでニヤニヤしながら", "隠れている。"}},
    {"ハートの女王", 4,
     {"秘密", "人間", "回復魔法", "兵士召喚"},
     {"明るく積極的。ペムリンには優しいが、", "ハートの兵隊には無茶な命令をして", "困らせている。", "心と記憶についての研究をしている。"}},
    {"ハートの兵士", 5,
     {"不明", "使い魔", "戦略的撤退", "現実逃避"},
     {"ハートの女王が作り出した使い魔。", "鎧の中は空っぽである。ハートの女王", "が焼くクッキーで魔力を補充する。", "1ヶ月の給料はクッキー1枚。"}},
    {"ハートの精兵", 5,
     {"不明", "使い魔", "斧攻撃", "ボディーガード"},
     {"ハートの兵士が十分に魔力を蓄えて", "成長するとこの姿となる。こうなると", "かなり頼りがいがある。", "1ヶ月の給料はクッキー2枚である。"}},
    {"黒のポーン", 5,
     {"不明", "悪魔", "ウニョウニョ", "ウニョーーン"},
     {"生物ではないとの噂が流れる程、", "淡々と与えられた仕事をこなす種族。", "だが感情はあるようで、稀に冗談を", "言うらしいが誰も気付いたことは無い。"}},
    {"黒のナイト", 5,
     {"不明", "悪魔", "戦うこと", "切り刻むこと"},
     {"戦うために生まれたかのような悪魔。", "知能も高く、黒の騎士団の主戦力。", "暗闇でも敵を補足でき、夜戦で彼らに", "対抗できる者は少ない。"}},
    {"黒のキング", 8,
     {"400歳以上", "魔族", "戦うこと", "戦いまくること"},
     {"元黒の騎士団団長。騎士団ごと追放", "されてから、黒のキングと名乗る", "ようになった。魔界統一を目指すが、", "単に彼が戦いたいだけという噂も。"}},
    {"真ペムリン", 11,
     {"16歳", "魔族", "平和活動", "結晶魔法"},
     {"魔王テトラの姉。特殊な魔力を持ち", "結晶魔法を自在に扱うことが出来る。", "魔界の平和と、テトラが悪の心に", "目覚めないことを願っていた。"}},
    {"テトラ", 11,
     {"14歳", "魔王", "全攻撃魔法", "シスコン"},
     {"ペムリンの弟。歴代魔王の中でも高い", "魔力を持っている。極度のシスコン", "である。非常に強い善と悪の心を", "両方兼ね備えている。"}},
};

// Eight entries, matching kGolemCount; golemShown finds each name in kGolemKindNames, so a name
// not spelled as there is never shown.
const std::vector<GolemEntry> kGolems = {
    {"キノゴーレム",
     {"１０", "２", "３", "１", "マヒ攻撃"},
     {"キノコから生成したゴーレム。", "体力、攻撃力共にそれほど高く", "はないが、マヒ攻撃で敵の移動を", "２ターンの間できなくする。"}},
    {"フラワーゴーレム",
     {"１０", "２", "４", "１", "誘惑花粉"},
     {"花から生成したゴーレム。", "敵を引き付ける花粉を撒き、", "範囲内の敵を自分に引き付ける", "ことができる。"}},
    {"シルクゴーレム",
     {"３", "２", "４", "１", "なし"},
     {"シルクハットのほつれた糸から", "生成したゴーレム。たくさん生成", "できるが、全ゴーレム中で最弱。", ""}},
    {"ロックゴーレム",
     {"２０", "４", "３", "１", "なし"},
     {"岩から生成したゴーレム。", "特殊能力は無いが、高いＨＰと", "攻撃力を誇る。最もオーソドックス", "なゴーレム。"}},
    {"フェザーゴーレム",
     {"１０", "２", "６", "１", "なし"},
     {"鳥の羽から生成したゴーレム。", "移動力が全ゴーレム中最も高い。", "ちなみに飛ぶことは出来ない。", ""}},
    {"ファイアーゴーレム",
     {"１５", "３", "４", "２", "点火"},
     {"火の玉から生成したゴーレム。", "遠距離攻撃ができ、攻撃力もそこ", "そこ高い。爆弾ゴーレムに点火し、", "爆発させることが出来る。"}},
    {"ボンバーゴーレム",
     {"１５", "２", "４", "１", "爆発"},
     {"爆弾から生成したゴーレム。", "ファイアーゴーレムの特技で点火", "されると、次のターンに爆発し、", "周囲８マスの敵に大ダメージ。"}},
    {"しまぱんゴーレム",
     {"１０", "２", "４", "１", "誘惑花粉"},
     {"ペムリンのしまぱんから生成した", "ゴーレム。ペムリンの魔力を吸収", "したせいでとてつもない魔力を", "秘めている。つよい（確信）"}},
};
// clang-format on

}  // namespace

// Each accessor returns a reference to a file-local table that lives for the whole program.
const std::vector<ChapterEntry>& chapterTable() { return kChapters; }
const std::vector<TitleEntry>& titleTable() { return kTitles; }
const std::vector<TrackEntry>& trackTable() { return kTracks; }
const std::vector<PictureEntry>& pictureTable() { return kPictures; }
const std::vector<CharacterEntry>& characterTable() { return kCharacters; }
const std::vector<GolemEntry>& golemTable() { return kGolems; }

// The track's name must match its file name in the BGM folder.
std::string trackPath(const TrackEntry& track) { return "Resource/音響/BGM/" + track.name + ".mp3"; }

// The save numbers chapters from 1, so gallery chapter 0 reads save chapter 1, and chapter 11
// reads save chapter 12.
ChapterProgress chapterProgress(const SystemData& data) {
  ChapterProgress progress;
  for (int c = 0; c < kChapterCount; ++c) {
    progress.cleared[static_cast<size_t>(c)] = data.chapterCleared(c + 1);
    progress.gameOver[static_cast<size_t>(c)] = data.chapterGameOver(c + 1);
  }
  return progress;
}

namespace {

// Rejects kAlways and any other out-of-range chapter as not cleared, so callers must test kAlways
// themselves.
bool clearedChapter(const ChapterProgress& progress, int chapter) {
  return chapter >= 0 && chapter < kChapterCount && progress.cleared[static_cast<size_t>(chapter)];
}

}  // namespace

// Debug opens every track; otherwise kAlways does, or a cleared chapter. E.g. track 5 (chapter 1)
// opens once gallery chapter 1 is cleared.
std::array<bool, kTrackCount> trackUnlocks(const ChapterProgress& progress, bool debug) {
  std::array<bool, kTrackCount> unlocked{};
  for (size_t k = 0; k < unlocked.size(); ++k) {
    const int chapter = kTracks[k].chapter;
    // The chapter rule only ever opens a track, never closes what debug opened.
    unlocked[k] = debug || chapter == kAlways || clearedChapter(progress, chapter);
  }
  return unlocked;
}

// The rule picks which array to read; e.g. picture 1 (game over, chapter 0) opens when gameOver[0]
// is set, and picture 0 (clear, chapter 0) opens when cleared[0] is set.
std::array<int, kPictureCount> pictureUnlocks(const ChapterProgress& progress) {
  std::array<int, kPictureCount> unlocked{};
  for (size_t k = 0; k < unlocked.size(); ++k) {
    const PictureEntry& picture = kPictures[k];
    const auto& flags = picture.rule == UNLOCK_BY_GAME_OVER ? progress.gameOver : progress.cleared;
    unlocked[k] = flags[static_cast<size_t>(picture.chapter)] ? 1 : 0;
  }
  return unlocked;
}

// The same rule as tracks, without the debug switch.
std::array<bool, kCharacterCount> characterUnlocks(const ChapterProgress& progress) {
  std::array<bool, kCharacterCount> unlocked{};
  for (size_t k = 0; k < unlocked.size(); ++k) {
    const int chapter = kCharacters[k].chapter;
    unlocked[k] = chapter == kAlways || clearedChapter(progress, chapter);
  }
  return unlocked;
}

// An index outside the table, or a name not found among the eight kinds, counts as not shown.
bool golemShown(const GameStatistics& statistics, int golem) {
  if (golem < 0 || golem >= kGolemCount) return false;
  // The statistics count the kinds in their own order: match by name.
  const std::string& name = kGolems[static_cast<size_t>(golem)].name;
  for (int kind = 0; kind < 8; ++kind) {
    if (name == kGolemKindNames[kind]) return statistics.golemsByKind[kind] > 0;
  }
  return false;
}

// Any flag value other than exactly 1 counts as not won.
bool titleWon(const SystemData& data, int title) {
  return title >= 0 && title < kTitleCount && data.titleFlags[title] == 1;
}

int titlesWonCount(const SystemData& data) {
  int won = 0;
  for (int k = 0; k < kTitleCount; ++k) won += titleWon(data, k) ? 1 : 0;
  return won;
}

// Integer division rounds down; e.g. 5 titles won gives 500 / 12 = 41.
int titleCompletion(const SystemData& data) { return titlesWonCount(data) * 100 / kTitleCount; }

// Titles 0..2 always show their conditions. Any other title shows them when it or a neighbour is
// won, e.g. title 5 when 4, 5 or 6 is won. For the last title, title + 1 is out of range and reads
// as not won.
bool titleConditionsShown(const SystemData& data, int title) {
  if (title < 0 || title >= kTitleCount) return false;
  return title <= 2 || titleWon(data, title) || titleWon(data, title - 1) || titleWon(data, title + 1);
}

// Each chapter is repeated once per difficulty, in consecutive rows. Extra stages follow, one row
// per stage record from kFirstExtraRecord on, named after the record.
std::vector<ChapterEntry> evaluationRows(const SystemData& data) {
  std::vector<ChapterEntry> rows;
  for (const ChapterEntry& chapter : kChapters) {
    for (int d = 0; d < kDifficultyCount; ++d) rows.push_back(chapter);
  }
  for (size_t i = kFirstExtraRecord; i < data.stageRecords.size(); ++i) {
    rows.push_back({"エクストラステージ", data.stageRecords[i].name});
  }
  return rows;
}

// No entries, or a non-positive page size, still give one page, so the counter reads 1 / 1; e.g.
// 10 entries at 4 a page give 13 / 4 = 3 pages.
int pageCount(int entries, int perPage) {
  if (entries <= 0 || perPage <= 0) return 1;
  return (entries + perPage - 1) / perPage;
}

// Subtracting 24 leaves the 36 chapter rows counting as 12, which is three pages. With e extra
// rows the result is 3 + ceil(e / 4); e.g. 5 extras give pageCount(17, 4) = 5.
int evaluationPageCount(int rows) {
  // The 36 chapter rows fill three pages of four chapters (three rows each).
  return std::max(3, pageCount(rows - 24, 4));
}

// Pages whose base is below kChapterCount show chapters, e.g. page 2, card 3, difficulty 2 gives 3
// * 11 + 2 = 35 with three rows a chapter. Later pages show extra rows in order, ignoring
// difficulty: page 3 gives rows 36..39, page 4 gives 40..43. Any row outside 0..rows-1 gives -1.
int evaluationRow(int page, int card, int difficulty, int rows) {
  const int base = 4 * page;
  const int row = base < kChapterCount ? kDifficultyCount * (base + card) + difficulty : base + 24 + card;
  return row >= 0 && row < rows ? row : -1;
}

}  // namespace gallery
