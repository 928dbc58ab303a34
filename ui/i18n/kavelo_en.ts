<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>kavelo</name>
    <message>
        <source>设置文件写入失败: %1</source>
        <translation>Could not write the settings file: %1</translation>
    </message>
    <message>
        <source>窗口状态保存失败: %1</source>
        <translation>Could not save the window&apos;s state: %1</translation>
    </message>
    <message>
        <source>没有可保存的动画</source>
        <translation>There is no animation to save</translation>
    </message>
    <message>
        <source>正在保存动画...</source>
        <translation>Saving animations...</translation>
    </message>
    <message>
        <source>没有可保存的图片</source>
        <translation>There is no picture to save</translation>
    </message>
    <message>
        <source>正在保存图片...</source>
        <translation>Saving pictures...</translation>
    </message>
    <message>
        <source>命运的开启者</source>
        <translation>Opener of Destiny</translation>
    </message>
    <message>
        <source>龙之沙时计</source>
        <translation>Dragon&apos;s Sand Clock</translation>
    </message>
    <message>
        <source>乐园之卵(精灵)</source>
        <translation>Egg of Paradise (sprites)</translation>
    </message>
    <message>
        <source>乐园之卵</source>
        <translation>Egg of Paradise</translation>
    </message>
    <message>
        <source>站立</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>走路</source>
        <translation>Walk</translation>
    </message>
    <message>
        <source>跑步准备</source>
        <translation>Ready to run</translation>
    </message>
    <message>
        <source>跑步</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>跑步结束</source>
        <translation>Stop running</translation>
    </message>
    <message>
        <source>攻击</source>
        <translation>Attack</translation>
    </message>
    <message>
        <source>魔法</source>
        <translation>Magic</translation>
    </message>
    <message>
        <source>投掷</source>
        <translation>Throw</translation>
    </message>
    <message>
        <source>受伤</source>
        <translation>Hurt</translation>
    </message>
    <message>
        <source>防御</source>
        <translation>Defend</translation>
    </message>
    <message>
        <source>倒下</source>
        <translation>Fall down</translation>
    </message>
    <message>
        <source>坐下</source>
        <translation>Sit down</translation>
    </message>
    <message>
        <source>招手</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>高兴</source>
        <translation>Happy</translation>
    </message>
    <message>
        <source>生气</source>
        <translation>Angry</translation>
    </message>
    <message>
        <source>悲伤</source>
        <translation>Sad</translation>
    </message>
    <message>
        <source>点头</source>
        <translation>Nod</translation>
    </message>
    <message>
        <source>拳</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>剪</source>
        <translation>Scissors</translation>
    </message>
    <message>
        <source>包</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>钓鱼</source>
        <translation>Fish</translation>
    </message>
    <message>
        <source>%1毫秒</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>全局</source>
        <translation>Global</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <source>读取编号[%1]时错误: %2</source>
        <translation>Error reading number [%1]: %2</translation>
    </message>
    <message>
        <source>东%1 南%2</source>
        <translation>E%1 S%2</translation>
    </message>
    <message>
        <source>可穿越</source>
        <translation>Passable</translation>
    </message>
    <message>
        <source>不可穿越</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>局部</source>
        <translation>Own</translation>
    </message>
    <message>
        <source>请输入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>请输入一个介于 %1 和 %2 之间的整数。</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>缩放 %1%</source>
        <translation>Zoom %1%</translation>
    </message>
    <message>
        <source>适合</source>
        <translation>fit</translation>
    </message>
    <message>
        <source>索引 %1</source>
        <translation>index %1</translation>
    </message>
    <message>
        <source>复制图片</source>
        <translation>Copy picture</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>显示轮廓</source>
        <translation>Show outline</translation>
    </message>
    <message>
        <source>棋盘格背景</source>
        <translation>Checkerboard</translation>
    </message>
    <message>
        <source>白色背景</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黑色背景</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>For %1版本</source>
        <translation>For %1</translation>
    </message>
    <message>
        <source>關於 Kavelo</source>
        <translation>About Kavelo</translation>
    </message>
    <message>
        <source>Kavelo 开发组 · Qt 6 版</source>
        <translation>Kavelo team · Qt 6 edition</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>設置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>游戲目錄</source>
        <translation>Game folder</translation>
    </message>
    <message>
        <source>選取</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>全局調色板</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>應用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>圖片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>物理編號</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>背景透明</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>圖片總數</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>圖片編號</source>
        <translation>Picture no.</translation>
    </message>
    <message>
        <source>圖片寬度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>圖片高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>佔地面積</source>
        <translation>Footprint</translation>
    </message>
    <message>
        <source>X偏移</source>
        <translation>X offset</translation>
    </message>
    <message>
        <source>Y偏移</source>
        <translation>Y offset</translation>
    </message>
    <message>
        <source>地圖編號</source>
        <translation>Map no.</translation>
    </message>
    <message>
        <source>地圖屬性</source>
        <translation>Map attr.</translation>
    </message>
    <message>
        <source>調色板</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>樂園之卵以后的角色顏色在動畫模式才能正常顯示</source>
        <translation>Egg of Paradise characters show true colours only as animations</translation>
    </message>
    <message>
        <source>動畫</source>
        <translation>Animations</translation>
    </message>
    <message>
        <source>動作選擇</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>方向轉換</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>動作名</source>
        <translation>Action name</translation>
    </message>
    <message>
        <source>週期</source>
        <translation>Cycle</translation>
    </message>
    <message>
        <source>總幀數</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>實際幀數</source>
        <translation>Runs</translation>
    </message>
    <message>
        <source>保存到...</source>
        <translation>Save to...</translation>
    </message>
    <message>
        <source>文件名前綴</source>
        <translation>File prefix</translation>
    </message>
    <message>
        <source>(后面会自动加上数字)</source>
        <translation>(numbers are appended automatically)</translation>
    </message>
    <message>
        <source>從當前位置開始保存</source>
        <translation>Starting at the current one, save</translation>
    </message>
    <message>
        <source>幅圖片/動畫</source>
        <comment>pictures</comment>
        <translation>pictures</translation>
    </message>
    <message>
        <source>幅圖片/動畫</source>
        <comment>animations</comment>
        <translation>animations</translation>
    </message>
    <message>
        <source>保存為GIF</source>
        <translation>Save as GIF</translation>
    </message>
    <message>
        <source>或保存為</source>
        <translation>or save as</translation>
    </message>
    <message>
        <source>关于 Kavelo(&amp;A)...</source>
        <translation>&amp;About Kavelo...</translation>
    </message>
    <message>
        <source>(無)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>PNG (每段一幅)</source>
        <translation>PNG (one per run)</translation>
    </message>
    <message>
        <source>精靈表 PNG+JSON</source>
        <translation>Sprite sheet PNG+JSON</translation>
    </message>
    <message>
        <source>搜索编号或动作名</source>
        <translation>Search number or action</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>保存选中的 %1 幅图片</source>
        <translation>Save the %1 selected pictures</translation>
    </message>
    <message>
        <source>例如 mapNumber=12000 或 width&gt;=64 and height&lt;32</source>
        <translation>e.g. mapNumber=12000 or width&gt;=64 and height&lt;32</translation>
    </message>
    <message>
        <source>没有选中的图片</source>
        <translation>No picture is selected</translation>
    </message>
    <message>
        <source>（无动作）</source>
        <translation>(no action)</translation>
    </message>
    <message>
        <source>（无法读取）</source>
        <translation>(unreadable)</translation>
    </message>
    <message>
        <source>↑ 北</source>
        <translation>↑ N</translation>
    </message>
    <message>
        <source>↗ 东北</source>
        <translation>↗ NE</translation>
    </message>
    <message>
        <source>→ 东</source>
        <translation>→ E</translation>
    </message>
    <message>
        <source>↘ 东南</source>
        <translation>↘ SE</translation>
    </message>
    <message>
        <source>↓ 南</source>
        <translation>↓ S</translation>
    </message>
    <message>
        <source>↙ 西南</source>
        <translation>↙ SW</translation>
    </message>
    <message>
        <source>← 西</source>
        <translation>← W</translation>
    </message>
    <message>
        <source>↖ 西北</source>
        <translation>↖ NW</translation>
    </message>
    <message>
        <source>这个版本的动画文件没有打开</source>
        <translation>This edition&apos;s animation files are not open</translation>
    </message>
    <message>
        <source>动画 %1 没有方向 %2 的动作 %3（%4）</source>
        <translation>Animation %1 has no action %3 (%4) in direction %2</translation>
    </message>
    <message>
        <source>这个序列没有帧</source>
        <translation>This sequence has no frames</translation>
    </message>
    <message>
        <source>帧 %1/%2 · 图 %3/%4 · %5/%6毫秒 · %7</source>
        <translation>Frame %1/%2 · picture %3/%4 · %5/%6 ms · %7</translation>
    </message>
    <message>
        <source> · 已暂停</source>
        <translation> · paused</translation>
    </message>
    <message>
        <source>第 %1 列：%2</source>
        <translation>Column %1: %2</translation>
    </message>
    <message>
        <source>已选 %1 幅</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>最近目录</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>筛选</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>已取消: 已向%2写入%1个文件</source>
        <translation>Cancelled: %1 files written to %2</translation>
    </message>
    <message>
        <source>已向%2写入%1个文件</source>
        <translation>%1 files written to %2</translation>
    </message>
    <message>
        <source>；%1幅图片的数据超出数据文件的末尾，缺少的部分按0写入</source>
        <translation>; the data of %1 pictures runs past the end of the data file: what is missing was written as zeros</translation>
    </message>
    <message>
        <source>已向%2写入%1个文件</source>
        <comment>one file</comment>
        <translation>%1 file written to %2</translation>
    </message>
    <message>
        <source>已取消: 已向%2写入%1个文件</source>
        <comment>one file</comment>
        <translation>Cancelled: %1 file written to %2</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>瀏覽</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>数据超出文件末尾（偏移 %1，长度 %2）</source>
        <translation>the data runs past the end of the file (offset %1, length %2)</translation>
    </message>
    <message>
        <source>；显示的是全部图片</source>
        <translation>; showing every picture</translation>
    </message>
    <message>
        <source>；显示的是上一个有效筛选“%1”的结果</source>
        <translation>; showing the results of the last valid filter “%1”</translation>
    </message>
    <message>
        <source>请选择游戏的安装目录（含有 BIN 的目录）</source>
        <translation>Choose the game&apos;s installation folder (the one holding BIN)</translation>
    </message>
    <message>
        <source>目录 %1 不存在：%2</source>
        <translation>The folder %1 does not exist. %2</translation>
    </message>
    <message>
        <source>%1 中没有 BIN 目录：%2</source>
        <translation>%1 has no BIN folder. %2</translation>
    </message>
    <message>
        <source>%1（因此未打开 %2）</source>
        <translation>%1 (so %2 is not open)</translation>
    </message>
    <message>
        <source>%1（没有可打开的版本）</source>
        <translation>%1 (no edition can be opened)</translation>
    </message>
    <message>
        <source>配色</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>As the desktop</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>正在写入图片…</source>
        <translation>Writing pictures…</translation>
    </message>
    <message>
        <source>另一项保存正在进行, 请等它结束后再导入。</source>
        <translation>Another save is running; import when it has finished.</translation>
    </message>
    <message>
        <source>导入文件夹…</source>
        <translation>Import folder…</translation>
    </message>
    <message>
        <source>把编辑过的 PNG 或 BMP 图片(文件名与保存时相同)导入回当前版本</source>
        <translation>Put edited PNG or BMP pictures (named as they were saved) back into this edition</translation>
    </message>
    <message>
        <source>正在检查图片...</source>
        <translation>Checking pictures...</translation>
    </message>
    <message>
        <source>%1: x %2, y %3 处的颜色 %4 不在图片的调色板中。</source>
        <translation>%1: the colour %4 at x %2, y %3 is not in the picture&apos;s palette.</translation>
    </message>
    <message>
        <source>换成最接近的颜色</source>
        <translation>Use the nearest colours</translation>
    </message>
    <message>
        <source>这 %1 幅图片与安装中的相同, 没有要导入的。</source>
        <translation>Every picture of the folder (%1) is the same as in the installation; there is nothing to import.</translation>
    </message>
    <message>
        <source>将把 %1 幅图片导入%2(另有 %3 幅未改变)。</source>
        <translation>Pictures to import into %2: %1 (unchanged, left out: %3).</translation>
    </message>
    <message>
        <source>%1 个像素换成了调色板中最接近的颜色。</source>
        <translation>Pixels changed to the nearest colour of the palette: %1.</translation>
    </message>
    <message>
        <source>写入之前, 原来的索引会备份到游戏文件夹的 kavelo-backup 中; 用 kavelo-cli restore 可以恢复。</source>
        <translation>Before anything is written, the old index is backed up in kavelo-backup in the game folder; kavelo-cli restore puts it back.</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>已导入 %1 幅图片; 备份: %2</source>
        <translation>Pictures imported: %1; backup: %2</translation>
    </message>
    <message>
        <source>替换图片…</source>
        <translation>Replace picture…</translation>
    </message>
    <message>
        <source>已替换图片 %1; 备份: %2</source>
        <translation>Picture %1 replaced; backup: %2</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>Import pictures</translation>
    </message>
    <message>
        <source>图片 (*.png *.bmp *.PNG *.BMP)</source>
        <translation>Pictures (*.png *.bmp *.PNG *.BMP)</translation>
    </message>
    <message>
        <source>替换图片</source>
        <translation>Replace picture</translation>
    </message>
    <message>
        <source>图片 %1 ← %2</source>
        <translation>Picture %1 ← %2</translation>
    </message>
    <message>
        <source>把调色板中没有的颜色换成最接近的颜色</source>
        <translation>Change colours the palette lacks to the nearest</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>现在</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>x %1, y %2 处的颜色 %3 不在图片的调色板中。</source>
        <translation>The colour %3 at x %1, y %2 is not in the picture&apos;s palette.</translation>
    </message>
    <message>
        <source>大小: %1 → %2</source>
        <translation>Size: %1 → %2</translation>
    </message>
    <message>
        <source>文件与现在的图片相同, 不用替换。</source>
        <translation>The file is the same as the picture now; there is nothing to replace.</translation>
    </message>
    <message>
        <source>文件的颜色都在图片的调色板中。</source>
        <translation>Every colour of the file is in the picture&apos;s palette.</translation>
    </message>
    <message>
        <source>正在与 %1 对比…</source>
        <translation>Comparing with %1…</translation>
    </message>
    <message>
        <source>对比快照 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</source>
        <translation>Compared with the snapshot %1: %2 added, %3 redrawn, %4 recoloured, %5 with other fields, %6 damaged, %7 removed</translation>
    </message>
    <message>
        <source>对比文件夹 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</source>
        <translation>Compared with the folder %1: %2 added, %3 redrawn, %4 recoloured, %5 with other fields, %6 damaged, %7 removed</translation>
    </message>
    <message>
        <source>无法与 %1 对比：%2</source>
        <translation>Cannot compare with %1: %2</translation>
    </message>
    <message>
        <source>旧版本（%1 个像素不同，按 B 看新版本）</source>
        <translation>Old version (%1 pixels differ; B shows the new one)</translation>
    </message>
    <message>
        <source>新版本（%1 个像素不同，按 B 看旧版本）</source>
        <translation>New version (%1 pixels differ; B shows the old one)</translation>
    </message>
    <message>
        <source>与快照对比：已改变，但快照不含图片，无法显示旧版本（用 snapshot --pictures 制作的快照才含图片）</source>
        <translation>Changed since the snapshot, but the snapshot keeps no pictures: the old version cannot be shown (a snapshot taken with snapshot --pictures keeps them)</translation>
    </message>
    <message>
        <source>与对比的一方外观相同，只有字段不同</source>
        <translation>Looks as on the other side; only its index fields differ</translation>
    </message>
    <message>
        <source>新增：对比的一方没有这一幅</source>
        <translation>Added: the other side has no picture of this number</translation>
    </message>
    <message>
        <source>两个版本中有一个无法读取，无法对照</source>
        <translation>One of the two versions cannot be read: nothing to set side by side</translation>
    </message>
    <message>
        <source>新</source>
        <translation>new</translation>
    </message>
    <message>
        <source>画</source>
        <translation>px</translation>
    </message>
    <message>
        <source>色</source>
        <translation>pal</translation>
    </message>
    <message>
        <source>项</source>
        <translation>fld</translation>
    </message>
    <message>
        <source>坏</source>
        <translation>bad</translation>
    </message>
    <message>
        <source>对比…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>与另一个游戏文件夹或快照对比，标出新增和改变的图片</source>
        <translation>Compare with another game folder or a snapshot, and mark the added and changed pictures</translation>
    </message>
    <message>
        <source>与游戏文件夹对比…</source>
        <translation>With a game folder…</translation>
    </message>
    <message>
        <source>与快照文件对比…</source>
        <translation>With a snapshot file…</translation>
    </message>
    <message>
        <source>结束对比</source>
        <translation>End the comparison</translation>
    </message>
    <message>
        <source>右边以最接近的颜色显示</source>
        <translation>shown on the right with the nearest colours</translation>
    </message>
    <message>
        <source>对比：新增</source>
        <translation>Compared: new</translation>
    </message>
    <message>
        <source>对比：像素改变</source>
        <translation>Compared: pixels changed</translation>
    </message>
    <message>
        <source>对比：只有调色板改变</source>
        <translation>Compared: only the palette changed</translation>
    </message>
    <message>
        <source>对比：只有字段改变</source>
        <translation>Compared: only fields changed</translation>
    </message>
    <message>
        <source>对比：无法读取（%1）</source>
        <translation>Compared: cannot be read (%1)</translation>
    </message>
    <message>
        <source>对比的一方的图片 %1 与它相同</source>
        <translation>The other side&apos;s picture %1 looks the same</translation>
    </message>
</context>
</TS>
