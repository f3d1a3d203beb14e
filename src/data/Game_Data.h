// Everything the game data holds once loaded: the settings and one table per resource kind.
#pragma once

#include "data/Background_Class.h"
#include "data/Constant_Class.h"
#include "data/DataNew_Class.h"
#include "data/Extension_Class.h"
#include "data/Font_Class.h"
#include "data/Help_Main.h"
#include "data/Library_Chunks.h"
#include "data/Object_Class.h"
#include "data/Option_Main.h"
#include "data/Path_Class.h"
#include "data/Resource_List.h"
#include "data/Room_Main.h"
#include "data/Script_Class.h"
#include "data/Sound_Class.h"
#include "data/Sprite_Class.h"
#include "data/TimeLine_Class.h"
#include "data/Trigger_Class.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

struct CGameData {
    bool debug = false;
    CSettings settings;
    std::string libraryName;            // name of the carried D3DX library file
    std::vector<uint8_t> library;       // its bytes (kept only for writing back)
    int32_t gameId = 0;
    std::array<uint8_t, 16> multiplayerId{};

    std::vector<CExtensionPackage> extensions;
    std::vector<std::unique_ptr<CTrigger>> triggers; // null where a slot is empty
    std::vector<CConstant> constants;
    CResourceList<CSound> sounds{"sound"};
    CResourceList<CSprite> sprites{"sprite"};
    CResourceList<CBackground> backgrounds{"background"};
    CResourceList<CPath> paths{"path"};
    CResourceList<CScript> scripts{"script"};
    CResourceList<CFont> fonts{"font"};
    CResourceList<CTimeLine> timelines{"timeline"};
    CResourceList<CObject> objects{"object"};
    CResourceList<CRoom> rooms{"room"};
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    std::vector<CDataFile> includedFiles;
    CGameInfo gameInfo;
    std::vector<std::string> libraryCode;
    std::vector<int32_t> roomOrder;
};

} // namespace quarrow
