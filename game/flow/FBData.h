#pragma once
// The record of the level being prepared; a new one is made for every GameMgr::ToGame. It carries nothing yet.
class FBData {};
