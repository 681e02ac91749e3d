#include "components/media/RegisterMedia.h"

#include "components/media/Browser.h"
#include "components/media/MediaPlayer.h"
#include "components/media/Projector.h"
#include "core/model/ClassRegistry.h"

void RegisterMediaComponents(TClassRegistry& registry)
{
    registry.RegisterComponent<TBTBrowser>();
    registry.RegisterComponent<TBTProjektor>();
    registry.RegisterComponent<TBTMediaPlayer>();
}
